#include "fake_pcsc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace fakepcsc {
namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string text;
  // Two digits and the NUL that snprintf adds.
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    text += two;
  }
  return text;
}

// Generation 1 gives context 0x101, and the first restart makes it 0x102.
constexpr Context kContextBase = 0x100;

}  // namespace

void FakePcsc::Hang(const std::string& reader) {
  std::lock_guard<std::mutex> lock(hangLock_);
  hanging_ = true;
  hangingReader_ = reader;
}

void FakePcsc::Release() {
  {
    // The lock ends before the notification, so a woken Transmit can take it at once.
    std::lock_guard<std::mutex> lock(hangLock_);
    hanging_ = false;
  }
  hangChanged_.notify_all();
}

int FakePcsc::StuckCalls() const {
  std::lock_guard<std::mutex> lock(hangLock_);
  return stuck_;
}

bool FakePcsc::AwaitStuckCalls(int count) {
  std::unique_lock<std::mutex> lock(hangLock_);
  hangChanged_.wait(lock, [&] { return stuck_ >= count; });
  return true;
}

const uint8_t* FakePcsc::LastResponseArea() const {
  std::lock_guard<std::mutex> lock(recordLock_);
  return lastResponseArea_;
}

void FakePcsc::RestartService() {
  std::lock_guard<std::mutex> lock(recordLock_);
  // connections_ is kept: old handles stay in range and answer kNoService, not kInvalidHandle, and
  // their numbers are not given out again.
  ++generation_;
  openContexts_ = 0;
  connected = 0;
}

void FakePcsc::Record(const std::string& call) {
  std::lock_guard<std::mutex> lock(recordLock_);
  calls.push_back(call);
}

std::vector<std::string> FakePcsc::CallsStartingWith(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(recordLock_);
  std::vector<std::string> found;
  // The match is at the start only, so "Connect" does not find "Disconnect 0"; an empty prefix
  // finds every line.
  for (const std::string& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
  return found;
}

int FakePcsc::OpenContexts() const {
  std::lock_guard<std::mutex> lock(recordLock_);
  return openContexts_;
}

Result FakePcsc::KnownContext(Context context) const {
  if (!serviceRunning) return kNoService;
  std::lock_guard<std::mutex> lock(recordLock_);
  return context == kContextBase + generation_ ? kSuccess : kNoService;
}

Result FakePcsc::KnownCard(Card card) const {
  if (!serviceRunning) return kNoService;
  std::lock_guard<std::mutex> lock(recordLock_);
  // Handle 0 would index before the first element, so it is refused along with those past the end.
  if (card == 0 || card > connections_.size()) return kInvalidHandle;
  return connections_[card - 1].generation == generation_ ? kSuccess : kNoService;
}

// Looks the reader up by name on each call, since the test may add or remove readers; null when it
// is gone. The pointer goes into readers and holds only until that vector changes.
FakeReader* FakePcsc::ReaderOf(Card card) {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(recordLock_);
    if (card == 0 || card > connections_.size()) return nullptr;
    name = connections_[card - 1].reader;
  }
  for (FakeReader& r : readers)
    if (r.name == name) return &r;
  return nullptr;
}

Result FakePcsc::CardOf(Card card, FakeReader** reader) {
  *reader = ReaderOf(card);
  if (*reader == nullptr) return kReaderUnavailable;
  int insertion = 0;
  {
    // No second range check is needed: ReaderOf returned a reader, so the handle is in range.
    std::lock_guard<std::mutex> lock(recordLock_);
    insertion = connections_[card - 1].insertion;
  }
  // A card made present again is not enough: a connection made at insertion 0 answers kRemovedCard
  // once the reader stands at 1.
  if (!(*reader)->cardPresent || (*reader)->insertion != insertion) return kRemovedCard;
  return kSuccess;
}

Result FakePcsc::EstablishContext(Context* context) {
  Record("EstablishContext");
  if (!serviceRunning) return kNoService;
  std::lock_guard<std::mutex> lock(recordLock_);
  ++openContexts_;
  *context = kContextBase + generation_;
  return kSuccess;
}

Result FakePcsc::ReleaseContext(Context context) {
  Record("ReleaseContext");
  // Called before the lock is taken, because KnownContext locks the same mutex.
  Result r = KnownContext(context);
  if (r != kSuccess) return r;
  std::lock_guard<std::mutex> lock(recordLock_);
  --openContexts_;
  return kSuccess;
}

Result FakePcsc::ListReaders(Context context, char* names, uint32_t* length) {
  Record("ListReaders");
  Result known = KnownContext(context);
  if (known != kSuccess) return known;
  if (readers.empty()) return kNoReadersAvailable;
  std::string list;
  // Each name ends with a zero byte and one more ends the list: readers A and B give 41 00 42 00
  // 00, five bytes.
  for (const FakeReader& r : readers) list += r.name + '\0';
  list += '\0';
  // When the area is too small, neither names nor length is changed.
  if (list.size() > *length) return kInsufficientBuffer;
  std::memcpy(names, list.data(), list.size());
  *length = static_cast<uint32_t>(list.size());
  return kSuccess;
}

// The timeout is ignored: the present state is reported at once, without waiting for a change.
Result FakePcsc::GetStatusChange(Context context, uint32_t, ReaderState* states, uint32_t count) {
  Result known = KnownContext(context);
  if (known != kSuccess) return known;
  for (uint32_t i = 0; i < count; ++i) {
    // Stays so for a name that no reader has.
    states[i].eventState = kStateUnknown;
    states[i].atrLength = 0;
    for (const FakeReader& r : readers) {
      if (r.name != states[i].reader) continue;
      states[i].eventState = r.cardPresent ? kStatePresent : kStateEmpty;
      if (r.cardPresent) {
        std::copy(r.atr.begin(), r.atr.end(), states[i].atr);
        states[i].atrLength = static_cast<uint32_t>(r.atr.size());
      }
    }
  }
  return kSuccess;
}

Result FakePcsc::Connect(Context context, const char* reader, uint32_t, uint32_t, Card* card,
                         uint32_t* activeProtocol) {
  Record(std::string("Connect ") + reader);
  Result known = KnownContext(context);
  if (known != kSuccess) return known;
  for (FakeReader& r : readers) {
    if (r.name != reader) continue;
    // A known reader without a card is told apart from a name not found, which ends in
    // kUnknownReader.
    if (!r.cardPresent) return kNoSmartcard;
    std::lock_guard<std::mutex> lock(recordLock_);
    // Generation and insertion are noted as they are now; KnownCard and CardOf compare them later.
    // The handle is the new size, so the first is 1.
    connections_.push_back({r.name, generation_, r.insertion});
    *card = connections_.size();
    *activeProtocol = r.protocol;
    ++connected;
    return kSuccess;
  }
  return kUnknownReader;
}

Result FakePcsc::Reconnect(Card card, uint32_t, uint32_t, uint32_t initialization, uint32_t* activeProtocol) {
  Record("Reconnect " + std::to_string(initialization));
  Result known = KnownCard(card);
  if (known != kSuccess) return known;
  FakeReader* r = nullptr;
  Result present = CardOf(card, &r);
  if (present != kSuccess) return present;
  *activeProtocol = r->protocol;
  return kSuccess;
}

Result FakePcsc::Disconnect(Card card, uint32_t disposition) {
  Record("Disconnect " + std::to_string(disposition));
  Result known = KnownCard(card);
  if (known != kSuccess) return known;
  std::lock_guard<std::mutex> lock(recordLock_);
  // The entry stays in connections_, since removing it would shift the positions that later
  // handles stand for.
  --connected;
  return kSuccess;
}

Result FakePcsc::Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) {
  Result known = KnownCard(card);
  if (known != kSuccess) return known;
  FakeReader* r = nullptr;
  Result present = CardOf(card, &r);
  if (present != kSuccess) return present;
  *state = kStatePresent;
  *protocol = r->protocol;
  uint32_t n = static_cast<uint32_t>(r->atr.size());
  // State and protocol are already set when the ATR does not fit, but atrLength keeps the caller's
  // value.
  if (n > *atrLength) return kInsufficientBuffer;
  std::copy(r->atr.begin(), r->atr.end(), atr);
  *atrLength = n;
  return kSuccess;
}

Result FakePcsc::Transmit(Card card, uint32_t, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                          uint32_t* responseLength) {
  FakeReader* r = ReaderOf(card);
  Record("Transmit " + (r ? r->name : std::string("?")) + " " + Hex(command, commandLength));
  {
    std::lock_guard<std::mutex> lock(recordLock_);
    lastResponseArea_ = response;
  }
  {
    std::unique_lock<std::mutex> lock(hangLock_);
    auto free = [&] { return !hanging_ || (!hangingReader_.empty() && (!r || r->name != hangingReader_)); };
    if (!free()) {
      ++stuck_;
      hangChanged_.notify_all();
      hangChanged_.wait(lock, free);
      --stuck_;
    }
  }
  Result known = KnownCard(card);
  if (known != kSuccess) return known;
  Bytes answer;
  if (!nextTransmits.empty()) {
    Scripted s = nextTransmits.front();
    nextTransmits.pop_front();
    if (s.result != kSuccess) return s.result;
    answer = s.answer;
  } else {
    Result present = CardOf(card, &r);
    if (present != kSuccess) return present;
    answer = r->card ? r->card(Bytes(command, command + commandLength)) : Bytes{0x6D, 0x00};
  }
  if (answer.size() > *responseLength) return kInsufficientBuffer;
  std::copy(answer.begin(), answer.end(), response);
  *responseLength = static_cast<uint32_t>(answer.size());
  return kSuccess;
}

}  // namespace fakepcsc
