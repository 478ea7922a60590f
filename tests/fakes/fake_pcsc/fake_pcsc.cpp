#include "fake_pcsc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fakepcsc {
namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    text += two;
  }
  return text;
}

}  // namespace

void FakePcsc::Hang() {
  std::lock_guard<std::mutex> lock(hangLock_);
  hanging_ = true;
}

void FakePcsc::Release() {
  {
    std::lock_guard<std::mutex> lock(hangLock_);
    hanging_ = false;
  }
  hangChanged_.notify_all();
}

std::vector<std::string> FakePcsc::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
  return found;
}

FakeReader* FakePcsc::ReaderOf(Card card) {
  if (card == 0 || card > cardReaders_.size()) return nullptr;
  for (FakeReader& r : readers)
    if (r.name == cardReaders_[card - 1]) return &r;
  return nullptr;
}

Result FakePcsc::EstablishContext(Context* context) {
  calls.push_back("EstablishContext");
  if (!serviceRunning) return kNoService;
  ++openContexts_;
  *context = 0x100;
  return kSuccess;
}

Result FakePcsc::ReleaseContext(Context) {
  calls.push_back("ReleaseContext");
  --openContexts_;
  return kSuccess;
}

Result FakePcsc::ListReaders(Context, char* names, uint32_t* length) {
  if (!serviceRunning) return kNoService;
  if (readers.empty()) return kNoReadersAvailable;
  std::string list;
  for (const FakeReader& r : readers) list += r.name + '\0';
  list += '\0';
  if (list.size() > *length) return kInsufficientBuffer;
  std::memcpy(names, list.data(), list.size());
  *length = static_cast<uint32_t>(list.size());
  return kSuccess;
}

Result FakePcsc::GetStatusChange(Context, uint32_t, ReaderState* states, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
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

Result FakePcsc::Connect(Context, const char* reader, uint32_t, uint32_t, Card* card, uint32_t* activeProtocol) {
  calls.push_back(std::string("Connect ") + reader);
  for (FakeReader& r : readers) {
    if (r.name != reader) continue;
    if (!r.cardPresent) return kNoSmartcard;
    cardReaders_.push_back(r.name);
    *card = cardReaders_.size();
    *activeProtocol = r.protocol;
    ++connected;
    return kSuccess;
  }
  return kUnknownReader;
}

Result FakePcsc::Reconnect(Card card, uint32_t, uint32_t, uint32_t initialization, uint32_t* activeProtocol) {
  calls.push_back("Reconnect " + std::to_string(initialization));
  FakeReader* r = ReaderOf(card);
  if (r == nullptr) return kReaderUnavailable;
  if (!r->cardPresent) return kRemovedCard;
  *activeProtocol = r->protocol;
  return kSuccess;
}

Result FakePcsc::Disconnect(Card, uint32_t disposition) {
  calls.push_back("Disconnect " + std::to_string(disposition));
  --connected;
  return kSuccess;
}

Result FakePcsc::Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) {
  FakeReader* r = ReaderOf(card);
  if (r == nullptr) return kReaderUnavailable;
  if (!r->cardPresent) return kRemovedCard;
  *state = kStatePresent;
  *protocol = r->protocol;
  uint32_t n = static_cast<uint32_t>(r->atr.size());
  if (n > *atrLength) return kInsufficientBuffer;
  std::copy(r->atr.begin(), r->atr.end(), atr);
  *atrLength = n;
  return kSuccess;
}

Result FakePcsc::Transmit(Card card, uint32_t, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                          uint32_t* responseLength) {
  FakeReader* r = ReaderOf(card);
  calls.push_back("Transmit " + (r ? r->name : std::string("?")) + " " + Hex(command, commandLength));
  {
    std::unique_lock<std::mutex> lock(hangLock_);
    hangChanged_.wait(lock, [&] { return !hanging_; });
  }
  Bytes answer;
  if (!nextTransmits.empty()) {
    Scripted s = nextTransmits.front();
    nextTransmits.pop_front();
    if (s.result != kSuccess) return s.result;
    answer = s.answer;
  } else {
    if (r == nullptr) return kReaderUnavailable;
    if (!r->cardPresent) return kRemovedCard;
    answer = r->card ? r->card(Bytes(command, command + commandLength)) : Bytes{0x6D, 0x00};
  }
  if (answer.size() > *responseLength) return kInsufficientBuffer;
  std::copy(answer.begin(), answer.end(), response);
  *responseLength = static_cast<uint32_t>(answer.size());
  return kSuccess;
}

}  // namespace fakepcsc
