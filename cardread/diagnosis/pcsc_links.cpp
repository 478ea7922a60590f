// With the pcsc backend: the PC/SC service, its readers and the choice among
// them (the backend's own listing and choice), the card in the field and
// each PSAM slot that the configuration names.
#include <cstdio>
#include <string>
#include <vector>

#include "card_library_settings.h"
#include "chain.h"
#include "config_keys.h"
#include "pcsc.h"
#include "pcsc_settings.h"
#include "reader_choice.h"
#include "reader_listing.h"
#include "slot_numbers.h"

namespace cardread::diagnosis {
namespace {

namespace config = common::config;
namespace pcsc = device::pcsc;
using namespace plat::pcsc;

// "0x", eight hex digits and the terminator take 11 of the 16 bytes. The cast makes a status with
// its top bit set print as plain hex instead of as a negative number.
std::string Code(Result result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

// The key goes into the text only for kNamed; with the other reasons it is ignored, so callers can
// pass it without testing the reason first.
std::string Why(pcsc::ChoiceReason reason, const std::string& key) {
  switch (reason) {
    case pcsc::ChoiceReason::kNamed: return "named by " + key;
    case pcsc::ChoiceReason::kContactlessCard: return "it holds a contactless card";
    case pcsc::ChoiceReason::kContactlessName: return "its name says contactless";
    case pcsc::ChoiceReason::kHoldsCard: return "the first holding a card";
    case pcsc::ChoiceReason::kFirst: return "the first reader";
    case pcsc::ChoiceReason::kNextLeft: return "the next reader left";
    default: return "none left";
  }
}

// One context for the diagnosis' look, released at the end.
class PcscContext {
 public:
  // A constructor has no return value, so the outcome is kept in result_ and must be tested
  // through result() before handle() is used. The call stands in the body, after the default
  // initializer has set context_ to 0.
  explicit PcscContext(Functions& functions) : functions_(functions) { result_ = functions_.EstablishContext(&context_); }
  ~PcscContext() {
    // A failed EstablishContext leaves nothing to release.
    if (result_ == kSuccess) functions_.ReleaseContext(context_);
  }
  // A copy would release the same context a second time in its own destructor.
  PcscContext(const PcscContext&) = delete;
  PcscContext& operator=(const PcscContext&) = delete;
  Result result() const { return result_; }
  plat::pcsc::Context handle() const { return context_; }

 private:
  // Held by reference, so the function table must outlive this object.
  Functions& functions_;
  plat::pcsc::Context context_ = 0;
  Result result_;
};

// The answer to reset of what the reader holds, from a shared connection
// that leaves the card as it was.
Result AnswerToReset(Functions& functions, const PcscContext& context, const char* reader, std::vector<uint8_t>* atr) {
  Card card = 0;
  uint32_t protocol = 0;
  // Both protocols are offered, so a card that speaks just one of them can still be connected.
  Result r = functions.Connect(context.handle(), reader, kShareShared, kProtocolT0 | kProtocolT1, &card, &protocol);
  if (r != kSuccess) return r;
  uint8_t bytes[36] = {};
  // The length works both ways: it goes in as the room in bytes and comes back as the length of
  // the answer.
  uint32_t length = sizeof bytes;
  uint32_t state = 0;
  r = functions.Status(card, &state, &protocol, bytes, &length);
  // Disconnects whether or not Status succeeded, so no path leaves the connection open. Its own
  // result is dropped, and r still holds that of Status.
  functions.Disconnect(card, kLeaveCard);
  // The returned length is capped at the buffer size, so the copy cannot run past bytes. On
  // failure atr keeps what it held before.
  if (r == kSuccess) atr->assign(bytes, bytes + (length < sizeof bytes ? length : sizeof bytes));
  return r;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Room for a space, two hex digits and the terminator. The first byte gets no space because text
  // is still empty: 0x3B, 0x8F becomes "3B 8F".
  char two[4];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%s%02X", text.empty() ? "" : " ", b);
    text += two;
  }
  return text;
}

// The contact slots the card library uses, as the driver numbers them, each
// with the keys that name it.
struct ConfiguredSlot {
  int slot;
  std::string keys;
};

// Slots are compared after VendorSlotOf, while the text shows the number as configured. Two keys
// that lead to the same driver slot therefore share one entry whose keys read "key=value,
// key=value", and that slot is checked and reported once.
std::vector<ConfiguredSlot> ConfiguredSlots(const Chain& chain) {
  std::vector<ConfiguredSlot> slots;
  for (const char* key : {config::kPsamKey, config::kSiPsamKey}) {
    const int32_t configured = common::ReadPsamSlot(key, chain.copy);
    const int slot = common::VendorSlotOf(configured);
    const std::string value = std::to_string(configured);
    bool merged = false;
    for (ConfiguredSlot& s : slots) {
      if (s.slot == slot) {
        s.keys += ", " + std::string(key) + "=" + value;
        merged = true;
      }
    }
    if (!merged) slots.push_back({slot, std::string(key) + "=" + value});
  }
  return slots;
}

// Links that cannot be checked still get an entry, so the report stays complete. The advice stays
// empty because the fault reported before them already says what to do.
void Skip(Report* report, std::initializer_list<Link> links, const std::string& why) {
  for (Link link : links) report->push_back({link, Verdict::kSkipped, why, ""});
}

}  // namespace

// Adds exactly four entries on every path, in the order service, readers, card, PSAM slots. The
// first of these links to fault is reported with its advice, and those after it are added as
// skipped with the reason, since each check needs what the one before it found.
void CheckPcsc(const Chain& chain, Report* report) {
  Functions& functions = SystemFunctions();
  const std::string service = ServiceName();
  // Lives until the function returns, so each early return below releases it as well, and the card
  // checks can use its handle.
  const PcscContext context(functions);
  LinkReport serviceLink{Link::kPcscService};
  if (context.result() != kSuccess) {
    serviceLink.verdict = Verdict::kFault;
    serviceLink.found = service + " does not answer (" + Code(context.result()) + ")";
    serviceLink.advice = "Start " + service + ", have it start with the system, and try again.";
    report->push_back(serviceLink);
    Skip(report, {Link::kReaders, Link::kCard, Link::kPsamSlots}, "the PC/SC service does not answer");
    return;
  }
  serviceLink.found = service + " answers";
  report->push_back(serviceLink);

  LinkReport readersLink{Link::kReaders};
  pcsc::ReaderList names{};
  uint32_t length = 0;
  std::array<pcsc::ListedReader, pcsc::kMostReaders> readers;
  int count = 0;
  const Result listed = pcsc::ListReadersWithState(functions, context.handle(), &names, &length, &readers, &count);
  if (listed != kSuccess) {
    readersLink.verdict = Verdict::kFault;
    // An empty list is told apart from other failures, as it has a plain explanation; the others
    // show their code.
    readersLink.found = listed == kNoReadersAvailable ? service + " lists no reader"
                                                      : "the readers cannot be listed (" + Code(listed) + ")";
    readersLink.advice = "Connect the reader (check its cable and that " + service + " has its driver), then try again.";
    report->push_back(readersLink);
    Skip(report, {Link::kCard, Link::kPsamSlots}, "no reader");
    return;
  }
  readersLink.found = std::to_string(count) + (count == 1 ? " reader: " : " readers: ");
  // Gives, for example, "2 readers: "A" (holds a card), "B"". The text stays in found even if the
  // choice below fails, so the person can see which names a key could be set to.
  for (int i = 0; i < count; ++i)
    readersLink.found += (i == 0 ? "" : ", ") + Quoted(readers[i].name) + (readers[i].cardPresent ? " (holds a card)" : "");
  const pcsc::PcscSettings settings = pcsc::ReadPcscSettings();
  pcsc::ReaderChoice choice;
  char message[300] = {};
  // The chooser writes its reason for failing into message, which is added after the list of
  // readers.
  if (!pcsc::ChooseReaders(settings, readers.data(), count, &choice, message, sizeof message)) {
    readersLink.verdict = Verdict::kFault;
    readersLink.found += "; " + std::string(message);
    readersLink.advice = "Set the key to a name (or part of a name, letter case ignored) of a listed reader, or remove "
                         "it to let the reader be chosen.";
    report->push_back(readersLink);
    Skip(report, {Link::kCard, Link::kPsamSlots}, "no reader chosen");
    return;
  }
  readersLink.found += "; field: " + Quoted(readers[choice.cardReader].name) + " (" +
                       Why(choice.cardReason, config::kPcscReaderKey) + ")";
  for (int s = 0; s < pcsc::kSlotCount; ++s) {
    const int reader = choice.slotReaders[s];
    // A negative index means that no reader was left for this slot. That is no fault yet: the slot
    // may not be configured, and the PSAM check below decides for those that are.
    if (reader < 0) continue;
    readersLink.found += "; slot " + std::to_string(s) + ": " + Quoted(readers[reader].name) + " (" +
                         Why(choice.slotReasons[s], config::kPcscSlotKeys[s]) + ")";
  }
  report->push_back(readersLink);

  LinkReport cardLink{Link::kCard};
  const pcsc::ListedReader& field = readers[choice.cardReader];
  std::vector<uint8_t> atr;
  // Presence comes from the listing made above, so an empty reader is reported without trying to
  // connect to it.
  if (!field.cardPresent) {
    cardLink.verdict = Verdict::kFault;
    cardLink.found = "no card in " + Quoted(field.name);
    cardLink.advice = "Lay the citizen card on " + Quoted(field.name) + " and try again.";
  } else if (const Result r = AnswerToReset(functions, context, field.name, &atr); r != kSuccess) {
    cardLink.verdict = Verdict::kFault;
    cardLink.found = "the card in " + Quoted(field.name) + " does not answer (" + Code(r) + ")";
    cardLink.advice = "Lay the card flat on the reader again; if it still does not answer, try another card.";
  } else {
    cardLink.found = "a card in " + Quoted(field.name) + ", answer to reset " + Hex(atr) +
                     (pcsc::IsContactlessAnswer(atr.data(), atr.size()) ? " (contactless)" : "");
  }
  report->push_back(cardLink);
  // Only a fault ends the check here. The verdict is tested once, after the entry has been added,
  // so both failing branches above share this exit.
  if (cardLink.verdict == Verdict::kFault) {
    Skip(report, {Link::kPsamSlots}, "the card link is broken");
    return;
  }

  LinkReport psamLink{Link::kPsamSlots};
  // A faulty slot does not stop the loop. The found text gathers every configured slot, parted by
  // "; ", while the verdict becomes a fault as soon as one of them fails.
  for (const ConfiguredSlot& slot : ConfiguredSlots(chain)) {
    const std::string name = "slot " + std::to_string(slot.slot) + " (" + slot.keys + ")";
    if (!psamLink.found.empty()) psamLink.found += "; ";
    const int reader = choice.slotReaders[slot.slot];
    if (reader < 0) {
      psamLink.found += name + ": no reader left for it";
      // Only the first faulty slot gives the advice. The test has to come before the verdict is
      // set below, or no advice would be written at all.
      if (psamLink.verdict != Verdict::kFault)
        psamLink.advice = "Connect a reader for " + name + ", or name one with " + config::kPcscSlotKeys[slot.slot] + ".";
      psamLink.verdict = Verdict::kFault;
      continue;
    }
    const char* readerName = readers[reader].name;
    // The vector still holds the answer of the citizen card or of the previous slot, and
    // AnswerToReset fills it only on success.
    atr.clear();
    // An empty reader is given kNoSmartcard without a connection, so one test covers both an
    // absent and a silent PSAM. The text below tells them apart by cardPresent.
    const Result r = readers[reader].cardPresent ? AnswerToReset(functions, context, readerName, &atr) : kNoSmartcard;
    if (r != kSuccess) {
      psamLink.found += name + ": " + Quoted(readerName) +
                        (readers[reader].cardPresent ? " holds a PSAM that does not answer (" + Code(r) + ")"
                                                     : " holds no PSAM");
      if (psamLink.verdict != Verdict::kFault)
        psamLink.advice = "Insert the PSAM into " + Quoted(readerName) + " (or name its reader with " +
                          config::kPcscSlotKeys[slot.slot] + "), then try again.";
      psamLink.verdict = Verdict::kFault;
      continue;
    }
    // A PSAM's own bytes are shown only as their length.
    psamLink.found += name + ": " + Quoted(readerName) + " answers reset (" + std::to_string(atr.size()) + " bytes)";
  }
  report->push_back(psamLink);
}

}  // namespace cardread::diagnosis
