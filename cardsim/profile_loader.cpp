/*
 * Turns JSON text into a ReaderProfile and that into a SimulatedReader. ReadProfile walks the
 * top-level sections and passes them to readers that refuse unknown keys before they fill their
 * struct from typed fields. A bad field is thrown as FieldError from whatever depth and becomes a
 * message in ParseProfile. Building starts only after a successful parse and reports through
 * BuildError instead. The caller's profile is assigned only once the whole document has been read.
 */
#include "profile_loader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device_contract.h"
#include "id_card_module.h"
#include "profile_fields.h"

namespace cardsim {
namespace {

constexpr int kLargestPort = 0x7FFFFFFF;

HolderData ReadHolder(const ProfileFields& f) {
  f.AllowOnly({"name", "id_number", "sex", "contact_card_number"});
  // Widths depend on the application; personalisation checks them.
  HolderData h;
  // All four texts are required, because Gbk fails on an absent field.
  h.name = f.Gbk("name", 255);
  h.idNumber = f.Gbk("id_number", 255);
  h.sex = f.Gbk("sex", 255);
  h.contactCardNumber = f.Gbk("contact_card_number", 255);
  return h;
}

MasterKey ReadMasterKey(const ProfileFields& f) {
  f.AllowOnly({"application", "psam_usage", "psam_index", "card_key", "algorithm", "value"});
  MasterKey key;
  // Read first, because the defaults for the PSAM place, the card key and the algorithm depend on
  // it.
  bool city = f.Choice("application", {"city", "social_security"}) == "city";
  key.application = city ? Application::City : Application::SocialSecurity;
  // The usual places of the keys that the card library uses.
  key.psamUsage = f.Has("psam_usage") ? f.HexArray<1>("psam_usage")[0] : (city ? 0x45 : 0x07);
  // These bytes are hexadecimal text: "0A" means 10, while a JSON number is refused.
  key.psamIndex = f.Has("psam_index") ? f.HexArray<1>("psam_index")[0] : (city ? 0x01 : 0x0A);
  key.cardKeyId = f.Has("card_key") ? f.HexArray<1>("card_key")[0] : (city ? 0x01 : 0x0A);
  // Only the low five bits of P1 carry the usage for these keys, so 27 could not be told from 07.
  if (!city && key.psamUsage > 0x1F) f.Fail("psam_usage", "a social-security key usage has five bits (00 to 1F)");
  // Without an algorithm field a city key uses 3des and a social-security key sm4. The value below
  // has 16 bytes for either.
  std::string algorithm = f.Has("algorithm") ? f.Choice("algorithm", {"3des", "sm4"}) : (city ? "3des" : "sm4");
  key.algorithm = algorithm == "sm4" ? Algorithm::Sm4 : Algorithm::TripleDes;
  key.value = f.HexArray<16>("value");
  return key;
}

std::vector<MasterKey> ReadMasterKeys(const ProfileFields& f) {
  std::vector<MasterKey> keys;
  for (const ProfileFields& entry : f.Objects("master_keys")) keys.push_back(ReadMasterKey(entry));
  return keys;
}

void ReadReader(const ProfileFields& f, ReaderProfile* p) {
  f.AllowOnly({"port", "qr_code", "scanner"});
  p->port = f.Integer("port", 0, kLargestPort, 100);
  // One less than the buffer size leaves a byte for the closing zero.
  p->readerCode = f.OptionalGbk("qr_code", devops::kQrTextSize - 1);
  if (f.Has("scanner")) {
    ProfileFields s = f.Object("scanner");
    s.AllowOnly({"port", "qr_code"});
    ScannerProfile scanner;
    // Falls back to the reader's port, so p->port must be set before the scanner is read.
    scanner.port = s.Integer("port", 0, kLargestPort, p->port);
    scanner.code = s.OptionalGbk("qr_code", devops::kQrTextSize - 1);
    p->scanner = scanner;
  }
}

// Without master_keys of its own a PSAM takes issuerKeys and so matches a card made from the same
// profile. An empty array counts as present and gives a PSAM without keys, whereas null counts as
// absent.
PsamProfile ReadPsam(const ProfileFields& f, const std::vector<MasterKey>& issuerKeys) {
  f.AllowOnly({"slot", "atr", "t0_responses", "max_factors", "master_keys"});
  PsamProfile psam;
  // The bounds matter beyond this function: ReadProfile uses the slot as an array index.
  psam.slot = f.Integer("slot", 0, kSlotCount - 1);
  psam.atr = f.Hex("atr", 2, 33);
  psam.t0Manner = f.Boolean("t0_responses", false);
  psam.maxFactors = f.Integer("max_factors", 1, 3, 3);
  // A PSAM of another issuer carries keys of its own.
  psam.keys = f.Has("master_keys") ? ReadMasterKeys(f) : issuerKeys;
  return psam;
}

CardProfile ReadCard(const ProfileFields& f) {
  f.AllowOnly({"uid", "atr", "t0_responses", "city", "social_security"});
  CardProfile card;
  card.uid = f.Hex("uid", 4, 10);
  // Hex can only check a span, so lengths 5, 6, 8 and 9 get through it and are refused here.
  if (card.uid.size() != 4 && card.uid.size() != 7 && card.uid.size() != 10) f.Fail("uid", "must be 4, 7 or 10 bytes");
  card.atr = f.Hex("atr", 2, 33);
  card.t0Manner = f.Boolean("t0_responses", false);
  if (f.Has("city")) {
    ProfileFields c = f.Object("city");
    c.AllowOnly({"header", "city_code", "application_serial", "protected", "holder"});
    CityApplicationProfile city;
    city.header = c.HexArray<2>("header");
    city.cityCode = c.HexArray<2>("city_code");
    city.applicationSerial = c.HexArray<8>("application_serial");
    // The header gives only the default: 75 90 means protected. A written field overrides it
    // either way, so a card with header 86 98 can still have a protected holder file.
    city.holderFileProtected = c.Boolean("protected", city.header[0] == 0x75 && city.header[1] == 0x90);
    city.holder = ReadHolder(c.Object("holder"));
    card.city = city;
  }
  // Either application may be left out, and a card with neither is accepted here.
  if (f.Has("social_security")) {
    ProfileFields s = f.Object("social_security");
    s.AllowOnly({"card_number", "key_levels", "holder"});
    SocialSecurityProfile ss;
    ss.cardNumber = s.HexArray<16>("card_number");
    ss.keyLevels = s.Integer("key_levels", 1, 3, 3);
    ss.holder = ReadHolder(s.Object("holder"));
    card.socialSecurity = ss;
  }
  return card;
}

MemoryCardProfile ReadMemoryCard(const ProfileFields& f) {
  f.AllowOnly({"uid", "key_a", "key_b", "blocks", "values"});
  MemoryCardProfile m;
  m.uid = f.Hex("uid", 4, 7);
  if (m.uid.size() != 4 && m.uid.size() != 7) f.Fail("uid", "must be 4 or 7 bytes");
  if (f.Has("key_a")) m.keyA = f.HexArray<6>("key_a");
  if (f.Has("key_b")) m.keyB = f.HexArray<6>("key_b");
  for (const ProfileFields& b : f.Objects("blocks")) {
    b.AllowOnly({"block", "data"});
    // The range starts at 1, so a profile cannot set block 0 this way.
    int block = b.Integer("block", 1, MemoryCard::kBlocks - 1);
    // Each group of four blocks ends in a trailer: block 7 gives 7 % 4 = 3 and is refused, while
    // block 8 opens the next group and passes.
    if (block % 4 == 3) b.Fail("block", "a sector trailer holds the keys; set key_a and key_b instead");
    m.blocks.emplace_back(block, b.HexArray<16>("data"));
  }
  for (const ProfileFields& v : f.Objects("values")) {
    v.AllowOnly({"block", "value"});
    int block = v.Integer("block", 1, MemoryCard::kBlocks - 1);
    if (block % 4 == 3) v.Fail("block", "a sector trailer cannot hold a value");
    // Values are kept apart from raw data. A block listed twice, or in both arrays, is not refused
    // here, and each list keeps the order of the profile.
    m.values.emplace_back(block, v.Integer("value", INT32_MIN, INT32_MAX));
  }
  return m;
}

PinPadProfile ReadPinPad(const ProfileFields& f) {
  f.AllowOnly({"pin", "entry"});
  PinPadProfile pad;
  if (f.Has("pin")) {
    pad.pin = f.Utf8("pin");
    // The same span of 4 to 12 that PinPad::SetPinLength accepts. Only the characters 0 to 9 may
    // pass, because ReadPinBlock subtracts '0' from each one to get a nibble.
    bool digits = pad.pin.size() >= 4 && pad.pin.size() <= 12;
    for (char c : pad.pin) digits = digits && c >= '0' && c <= '9';
    if (!digits) f.Fail("pin", "must be 4 to 12 digits");
  }
  if (f.Has("entry")) {
    std::string entry = f.Choice("entry", {"typed", "cancelled", "timed_out"});
    pad.entry = entry == "cancelled"   ? PinEntry::Cancelled
                : entry == "timed_out" ? PinEntry::TimedOut
                                       : PinEntry::Typed;
  }
  return pad;
}

IdCardProfile ReadIdCard(const ProfileFields& f) {
  // The position is the item number: kItems[i] fills items[i] and is limited by
  // kIdCardItemSizes[i]. A name changed here must change in the AllowOnly list below too, or the
  // field would be refused.
  static const char* const kItems[kIdCardItemCount] = {"name",        "sex",       "nationality", "birth_date",
                                                       "address",     "id_number", "authority",   "valid_from",
                                                       "valid_until", "reserved"};
  f.AllowOnly({"name", "sex", "nationality", "birth_date", "address", "id_number", "authority", "valid_from",
               "valid_until", "reserved"});
  IdCardProfile card;
  for (size_t i = 0; i < kIdCardItemCount; ++i) {
    size_t room = devops::kIdCardItemSizes[i] - 1;
    // An item the profile leaves out stays an empty string rather than failing the load.
    if (f.Has(kItems[i])) card.items[i] = f.Gbk(kItems[i], room);
  }
  return card;
}

FaultProfile ReadFaults(const ProfileFields& f) {
  f.AllowOnly({"card_removed_after_commands", "card_answer_ms", "failing_operations", "answer_lengths"});
  FaultProfile faults;
  // A written value starts at 0, so -1 can only mean that the field is absent, which keeps that
  // case apart from 0.
  faults.cardRemovedAfterCommands = f.Integer("card_removed_after_commands", 0, 1000000, -1);
  faults.cardAnswerMs = f.Integer("card_answer_ms", 0, 10000, 0);
  for (const ProfileFields& o : f.Objects("failing_operations")) {
    o.AllowOnly({"operation", "from_call", "count"});
    FailingOperation failing;
    // A misspelt operation stops the load, so a test cannot run with a fault that was silently
    // left out.
    if (!OperationFromName(o.Utf8("operation"), &failing.operation))
      o.Fail("operation", "not a device operation (use its exported name, such as sam_reset)");
    failing.fromCall = o.Integer("from_call", 1, 1000000, 1);
    failing.count = o.Integer("count", 0, 1000000, 0);
    faults.failingOperations.push_back(failing);
  }
  for (const ProfileFields& a : f.Objects("answer_lengths")) {
    a.AllowOnly({"interface", "ins", "drop_bytes", "add_bytes"});
    AnswerLengthFault fault;
    fault.target = a.Choice("interface", {"card", "psam"}) == "psam" ? Interface::Psam : Interface::Card;
    fault.ins = a.HexArray<1>("ins")[0];
    fault.dropBytes = a.Integer("drop_bytes", 0, 256, 0);
    fault.addBytes = a.Integer("add_bytes", 0, 256, 0);
    faults.answerLengths.push_back(fault);
  }
  return faults;
}

void ReadProfile(const ProfileFields& top, ReaderProfile* p) {
  top.AllowOnly(
      {"description", "reader", "master_keys", "psams", "card", "memory_card", "pin_pad", "id_card", "faults"});
  if (top.Has("reader")) ReadReader(top.Object("reader"), p);
  // Must come before the PSAMs, which take these keys when they list none. Absent master keys give
  // an empty list, not an error.
  p->masterKeys = ReadMasterKeys(top);
  bool slotTaken[kSlotCount] = {};
  for (const ProfileFields& entry : top.Objects("psams")) {
    PsamProfile psam = ReadPsam(entry, p->masterKeys);
    if (slotTaken[psam.slot]) entry.Fail("slot", "another PSAM is already in this slot");
    slotTaken[psam.slot] = true;
    p->psams.push_back(std::move(psam));
  }
  if (top.Has("card")) p->card = ReadCard(top.Object("card"));
  if (top.Has("memory_card")) {
    // Relies on card having been read just above; in the other order this clash would go
    // unnoticed.
    if (p->card) top.Fail("memory_card", "the field holds one card at a time; remove card or memory_card");
    p->memoryCard = ReadMemoryCard(top.Object("memory_card"));
  }
  // Without this section the pad keeps the defaults of PinPadProfile: PIN 123456, typed.
  if (top.Has("pin_pad")) p->pinPad = ReadPinPad(top.Object("pin_pad"));
  if (top.Has("id_card")) p->idCard = ReadIdCard(top.Object("id_card"));
  if (top.Has("faults")) p->faults = ReadFaults(top.Object("faults"));
}

// Line and column of a byte offset, for a syntax error. The error text of the
// parser is not shown: it quotes the profile, which may hold keys.
std::string Position(std::string_view json, size_t byte) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < byte && i < json.size(); ++i) {
    if (json[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool ParseProfile(std::string_view json, const std::string& sourceName, ReaderProfile* profile, std::string* message) {
  nlohmann::ordered_json document;
  try {
    document = nlohmann::ordered_json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts bytes from 1 and Position from 0. The test for zero keeps the unsigned
    // subtraction from wrapping round.
    size_t at = e.byte > 0 ? e.byte - 1 : 0;
    *message = sourceName + ": not valid JSON near " + Position(json, at);
    return false;
  } catch (const std::exception&) {
    *message = sourceName + ": not valid JSON";
    return false;
  }
  // FieldError does not derive from std::exception, so it needs its own handler below; the general
  // one gives a fixed text and does not pass on what the exception says.
  try {
    ReaderProfile p;
    p.source = sourceName;
    // The fields point into document, which outlives this call. p holds only copies, so it stays
    // valid once document is gone.
    ReadProfile(ProfileFields(document, ""), &p);
    *profile = std::move(p);
    return true;
  } catch (const FieldError& e) {
    *message = sourceName + ": " + e.field + ": " + e.problem;
  } catch (const std::exception&) {
    *message = sourceName + ": could not be read";
  }
  return false;
}

bool ReadProfileFile(const std::string& path, ReaderProfile* profile, std::string* message) {
  // Opened as binary so that the offsets behind line and column count the bytes of the file
  // itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *message = path + ": cannot be opened";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The path doubles as the source name, so it opens every message about this file.
  return ParseProfile(text.str(), path, profile, message);
}

namespace {

// Words a build failure like a field failure: source, field, problem. profile.source is filled by
// ParseProfile, so that has to run first.
std::unique_ptr<SimulatedReader> Build(const ReaderProfile& profile, std::string* message) {
  BuildError error;
  std::unique_ptr<SimulatedReader> reader = SimulatedReader::Build(profile, &error);
  if (!reader) *message = profile.source + ": " + error.field + ": " + error.problem;
  return reader;
}

}  // namespace

std::unique_ptr<SimulatedReader> LoadReader(std::string_view json, const std::string& sourceName,
                                            std::string* message) {
  ReaderProfile profile;
  // On failure message already holds the complaint, so nothing is built and nothing overwrites it.
  if (!ParseProfile(json, sourceName, &profile, message)) return nullptr;
  return Build(profile, message);
}

std::unique_ptr<SimulatedReader> LoadReaderFile(const std::string& path, std::string* message) {
  ReaderProfile profile;
  if (!ReadProfileFile(path, &profile, message)) return nullptr;
  return Build(profile, message);
}

}  // namespace cardsim
