/*
 * Builds in-memory card and PSAM images from profiles. PersonaliseCard runs one routine per
 * application present; each checks field widths and keys first, then adds its folder, its files
 * and last its diversified keys, because files and keys are attached through the folder number
 * that AddFolder returns. BuildPsam loads master keys as they are, undiversified. Failures travel
 * back as false with a BuildError that names the profile field.
 */
#include "personalisation.h"

#include <cstring>
#include <utility>

namespace cardsim {

const std::vector<uint8_t> kCityApplicationId = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x86, 0x98, 0x07, 0x01};
const std::vector<uint8_t> kSocialSecurityName = {'s',  'x',  '1',  '.',  's',  'h',  '.', 0xC9,
                                                  0xE7, 0xBB, 0xE1, 0xB1, 0xA3, 0xD5, 0xCF};

namespace {

constexpr uint8_t kBlank = 0x20;

// The files' layout (widths, offsets, record tags) is written here a second
// time on purpose: the card library reads the same places
// (cardapp/city_card_path.cpp, cardapp/social_security_path.cpp), and a
// simulator that took them from the code it tests could not catch a wrong one.

// Field widths on the card, in GBK bytes.
constexpr size_t kCityNameWidth = 20;
constexpr size_t kCityIdWidth = 32;
constexpr size_t kSocialNameWidth = 50;
constexpr size_t kSocialNameFirstPart = 30;
constexpr size_t kSocialIdWidth = 18;
constexpr size_t kSexWidth = 1;
constexpr size_t kContactCardWidth = 9;

// Counts bytes, not characters, since the texts are GBK already. The callers chain these checks
// with ||, so the first field that is too wide ends the chain and is the one left in error.
bool Fits(const std::string& text, size_t width, const char* field, BuildError* error) {
  if (text.size() <= width) return true;
  error->field = field;
  error->problem = std::to_string(text.size()) + " bytes in GBK, at most " + std::to_string(width) + " fit";
  return false;
}

// Writes text at out, blank-padded to width.
void PutText(const std::string& text, size_t width, uint8_t* out) {
  // The blanks go in first and the text over them, so a 3-byte text in a 9-byte field ends in six
  // blanks. A longer text would be cut at width, but the callers here have put theirs through
  // Fits.
  std::memset(out, kBlank, width);
  std::memcpy(out, text.data(), text.size() < width ? text.size() : width);
}

// Lays a record out as tag, one length byte and value: tag 03 with four bytes becomes 03 04 and
// those bytes. The length byte holds at most 255; the longest value built here has 30 bytes.
std::vector<uint8_t> Record(uint8_t tag, const uint8_t* value, size_t length) {
  std::vector<uint8_t> record(length + 2);
  record[0] = tag;
  record[1] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(record.data() + 2, value, length);
  return record;
}

// The length byte gives the full width, not the length of the text, so the padding is part of the
// value.
std::vector<uint8_t> TextRecord(uint8_t tag, const std::string& text, size_t width) {
  std::vector<uint8_t> value(width);
  PutText(text, width, value.data());
  return Record(tag, value.data(), width);
}

std::vector<uint8_t> ValueRecord(uint8_t tag, std::initializer_list<uint8_t> value) {
  return Record(tag, value.begin(), value.size());
}

// The first master key of an application names the key that protects its holder data.
const MasterKey* FirstKeyOf(const std::vector<MasterKey>& keys, Application application) {
  // Order in the profile matters: of two keys for one application the earlier wins. The pointer
  // refers into keys and is valid no longer than that vector.
  for (const MasterKey& key : keys)
    if (key.application == application) return &key;
  return nullptr;
}

// Puts one card key into folder for each master key of the application, all diversified with the
// same factors. count is in factors of 8 bytes, so the buffer must hold count * 8 bytes.
void AddCardKeys(const std::vector<MasterKey>& keys, Application application, const uint8_t* factors, size_t count,
                 int folder, FileSystem* fs) {
  for (const MasterKey& key : keys) {
    if (key.application != application) continue;
    fs->AddKey(folder,
               CardKey{key.cardKeyId, key.algorithm, DiversifyByFactors(key.algorithm, key.value, factors, count)});
  }
}

bool PersonaliseCity(const CityApplicationProfile& city, const std::vector<MasterKey>& keys, FileSystem* fs,
                     BuildError* error) {
  const HolderData& h = city.holder;
  if (!Fits(h.name, kCityNameWidth, "city.holder.name", error) ||
      !Fits(h.idNumber, kCityIdWidth, "city.holder.id_number", error) ||
      !Fits(h.sex, kSexWidth, "city.holder.sex", error) ||
      !Fits(h.contactCardNumber, kContactCardWidth, "city.holder.contact_card_number", error))
    return false;
  const MasterKey* guard = FirstKeyOf(keys, Application::City);
  // guard may stay null for a free holder file. It is dereferenced below only when
  // holderFileProtected is set, the case that this check covers.
  if (city.holderFileProtected && guard == nullptr) {
    *error = {"city.protected", "the holder file is protected but master_keys has no city key"};
    return false;
  }
  int folder = fs->AddFolder(kMasterFile, kCityFolderId, kCityApplicationId);

  // 0015: header, city code, issuer data, application serial, issue and expiry dates.
  ElementaryFile issuer;
  issuer.folder = folder;
  issuer.fid = 0x0015;
  issuer.sfi = 0x15;
  // Header at 0-1, city code at 2-3, issuer data at 4-11, serial at 12-19, dates at 20-27. Bytes
  // 28 and 29 keep the zero fill.
  issuer.content.assign(30, 0x00);
  uint8_t* b = issuer.content.data();
  std::memcpy(b, city.header.data(), 2);
  std::memcpy(b + 2, city.cityCode.data(), 2);
  const uint8_t issuerData[8] = {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  std::memcpy(b + 4, issuerData, 8);
  std::memcpy(b + 12, city.applicationSerial.data(), 8);
  // Two dates of four bytes, one decimal digit per nibble: 2020-01-01 and 2040-12-31.
  const uint8_t dates[8] = {0x20, 0x20, 0x01, 0x01, 0x20, 0x40, 0x12, 0x31};
  std::memcpy(b + 20, dates, 8);
  fs->AddFile(std::move(issuer));

  // 0016: name, identity number, sex and contact card number at fixed places.
  ElementaryFile holder;
  holder.folder = folder;
  holder.fid = 0x0016;
  holder.sfi = 0x16;
  // Name at 2-21, identity number at 22-53, sex at 55 and contact card number at 56-64, which ends
  // exactly at 65 bytes. Bytes 1 and 54 keep the zero fill.
  holder.content.assign(65, 0x00);
  uint8_t* d = holder.content.data();
  d[0] = 0x01;
  PutText(h.name, kCityNameWidth, d + 2);
  PutText(h.idNumber, kCityIdWidth, d + 22);
  PutText(h.sex, kSexWidth, d + 55);
  PutText(h.contactCardNumber, kContactCardWidth, d + 56);
  if (city.holderFileProtected) holder.read = ReadAccess{false, guard->cardKeyId};
  fs->AddFile(std::move(holder));

  uint8_t factors[16];
  std::memcpy(factors, city.applicationSerial.data(), 8);
  // The second factor repeats the city code written to file 0015. Both must come from the same
  // value, or a PSAM fed from the file derives other keys than the card holds.
  const uint8_t region[8] = {city.cityCode[0], city.cityCode[1], 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::memcpy(factors + 8, region, 8);
  AddCardKeys(keys, Application::City, factors, 2, folder, fs);
  return true;
}

// Adds 0x30 with no step for letters: 7 gives '7', but 0x0A gives 0x3A, which is ':' and not 'A'.
uint8_t Digit(uint8_t nibble) { return static_cast<uint8_t>(0x30 + nibble); }

bool PersonaliseSocialSecurity(const SocialSecurityProfile& ss, const std::vector<uint8_t>& atr,
                               const std::vector<MasterKey>& keys, FileSystem* fs, BuildError* error) {
  const HolderData& h = ss.holder;
  if (!Fits(h.name, kSocialNameWidth, "social_security.holder.name", error) ||
      !Fits(h.idNumber, kSocialIdWidth, "social_security.holder.id_number", error) ||
      !Fits(h.sex, kSexWidth, "social_security.holder.sex", error) ||
      !Fits(h.contactCardNumber, kContactCardWidth, "social_security.holder.contact_card_number", error))
    return false;
  // The first key factor is the last 8 bytes of the answer to reset. The loader accepts answers
  // from 2 bytes up, so without this check the copy below would start before the buffer.
  if (atr.size() < 8) {
    *error = {"atr", "the social-security keys need an answer to reset of at least 8 bytes"};
    return false;
  }
  const MasterKey* guard = FirstKeyOf(keys, Application::SocialSecurity);
  if (guard == nullptr) {
    *error = {"social_security", "master_keys has no social_security key to protect the holder records"};
    return false;
  }
  int folder = fs->AddFolder(kMasterFile, kSocialSecurityFolderId, kSocialSecurityName);

  // EF05: card data, free to read. Record numbers and identifiers part ways
  // after record 03, as on issued cards.
  ElementaryFile card;
  card.folder = folder;
  card.fid = 0x0005;
  card.sfi = 5;
  card.structure = FileStructure::Records;
  card.records.push_back(Record(0x01, ss.cardNumber.data(), ss.cardNumber.size()));
  card.records.push_back(ValueRecord(0x02, {0x33}));
  card.records.push_back(ValueRecord(0x03, {0x33, 0x2E, 0x30, 0x30}));
  card.records.push_back(ValueRecord(0x05, {0x20, 0x20, 0x01, 0x01}));
  card.records.push_back(ValueRecord(0x06, {0x20, 0x30, 0x01, 0x01}));
  card.records.push_back(TextRecord(0x07, h.contactCardNumber, kContactCardWidth));
  fs->AddFile(std::move(card));

  // EF06: holder data, behind the first social-security key.
  ElementaryFile holder;
  holder.folder = folder;
  holder.fid = 0x0006;
  holder.sfi = 6;
  holder.structure = FileStructure::Records;
  holder.read = ReadAccess{false, guard->cardKeyId};
  // The padded 50-byte name is split by bytes, not characters: 0-29 go into record 09 and 30-49
  // into record 4E. A name of up to 30 bytes leaves 4E all blanks.
  uint8_t name[kSocialNameWidth];
  PutText(h.name, kSocialNameWidth, name);
  holder.records.push_back(TextRecord(0x08, h.idNumber, kSocialIdWidth));
  holder.records.push_back(Record(0x09, name, kSocialNameFirstPart));
  holder.records.push_back(TextRecord(0x0A, h.sex, kSexWidth));
  holder.records.push_back(ValueRecord(0x0B, {0x01}));
  holder.records.push_back(Record(0x4E, name + kSocialNameFirstPart, kSocialNameWidth - kSocialNameFirstPart));
  fs->AddFile(std::move(holder));

  uint8_t b0 = ss.cardNumber[0];
  uint8_t b1 = ss.cardNumber[1];
  uint8_t factors[24];
  std::memcpy(factors, atr.data() + atr.size() - 8, 8);
  // For a card number that opens with 31 07, f2 is "310700sx" and f3 is "310000sh".
  const uint8_t f2[8] = {Digit(b0 >> 4), Digit(b0 & 0x0F), Digit(b1 >> 4), Digit(b1 & 0x0F), '0', '0', 's', 'x'};
  const uint8_t f3[8] = {Digit(b0 >> 4), Digit(b0 & 0x0F), '0', '0', '0', '0', 's', 'h'};
  std::memcpy(factors + 8, f2, 8);
  std::memcpy(factors + 16, f3, 8);
  // keyLevels picks how many of the three factors count; 1 uses the answer to reset alone. The
  // loader limits it to 1 to 3, and a higher value would read past the 24 bytes.
  AddCardKeys(keys, Application::SocialSecurity, factors, static_cast<size_t>(ss.keyLevels), folder, fs);
  return true;
}

}  // namespace

bool PersonaliseCard(const CardProfile& card, const std::vector<MasterKey>& keys, CardImage* image, BuildError* error) {
  // Both applications are written into a local image, so a failure in the second leaves *image as
  // it was although the first is already done.
  CardImage built;
  built.uid = card.uid;
  built.atr = card.atr;
  built.t0Manner = card.t0Manner;
  if (card.city && !PersonaliseCity(*card.city, keys, &built.files, error)) return false;
  if (card.socialSecurity && !PersonaliseSocialSecurity(*card.socialSecurity, card.atr, keys, &built.files, error))
    return false;
  *image = std::move(built);
  return true;
}

PsamImage BuildPsam(const PsamProfile& psam) {
  PsamImage image;
  image.atr = psam.atr;
  image.t0Manner = psam.t0Manner;
  image.maxFactors = psam.maxFactors;
  int city = image.files.AddFolder(kMasterFile, kPsamCityFolderId, {});
  // Has to be added before the social-security folder, which lies inside it and needs its number.
  int parent = image.files.AddFolder(kMasterFile, kPsamSocialSecurityParentId, {});
  int social = image.files.AddFolder(parent, kPsamSocialSecurityFolderId, {});
  // A key's folder alone tells the applications apart in the PSAM image, and the keys keep the
  // order of the profile.
  for (const MasterKey& key : psam.keys) {
    int folder = key.application == Application::City ? city : social;
    image.keys.push_back(PsamKey{folder, key.psamUsage, key.psamIndex, key.algorithm, key.value});
  }
  return image;
}

}  // namespace cardsim
