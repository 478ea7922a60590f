#include "reader_session.h"

#include <cstring>

#include "reader_choice.h"
#include "reader_listing.h"

namespace device {
namespace pcsc {
namespace {

// What PC/SC answers on a context whose service has gone away or restarted
// (pcsc-lite: no service; Windows: service stopped, then invalid handle).
bool ServiceGone(Result result) {
  return result == kNoService || result == kServiceStopped || result == kInvalidHandle;
}

}  // namespace

ReaderSession::ReaderSession(Functions& functions, const PcscSettings& settings)
    : functions_(functions), settings_(settings) {}

ReaderSession::~ReaderSession() { End(); }

Result ReaderSession::Open(char* message, size_t messageSize) {
  if (messageSize > 0) message[0] = '\0';
  if (chosen_) {
    std::array<char, sizeof listed_> names{};
    uint32_t length = static_cast<uint32_t>(names.size() - 1);
    Result r = functions_.ListReaders(context_, names.data(), &length);
    if (r == kSuccess && length == listedLength_ && std::memcmp(names.data(), listed_.data(), length) == 0)
      return kSuccess;
    DetachChannels();
    if (ServiceGone(r)) {
      // Releasing a context the service has forgotten only frees our side of it.
      functions_.ReleaseContext(context_);
      established_ = false;
    }
  }
  return Start(message, messageSize);
}

Result ReaderSession::Start(char* message, size_t messageSize) {
  if (!established_) {
    Result r = functions_.EstablishContext(&context_);
    if (r != kSuccess) return r;
    established_ = true;
  }
  std::array<ListedReader, kMostReaders> readers;
  int count = 0;
  Result r = ListReadersWithState(functions_, context_, &listed_, &listedLength_, &readers, &count);
  if (r != kSuccess) return r;
  ReaderChoice choice;
  if (!ChooseReaders(settings_, readers.data(), count, &choice, message, messageSize)) return kUnknownReader;
  channels_[kCardChannel].Attach(&functions_, context_,
                                 choice.cardReader >= 0 ? readers[choice.cardReader].name : "");
  for (int s = 0; s < kSlotCount; ++s) {
    int reader = choice.slotReaders[s];
    channels_[SlotChannel(s)].Attach(&functions_, context_, reader >= 0 ? readers[reader].name : "");
  }
  chosen_ = true;
  return kSuccess;
}

void ReaderSession::LetGo() { channels_[kCardChannel].Release(kResetCardDisposition); }

void ReaderSession::DetachChannels() {
  // Left as they are: a channel's next activation resets what it did not leave reset.
  for (CardChannel& c : channels_) c.Detach(kLeaveCard);
  chosen_ = false;
}

void ReaderSession::End() {
  DetachChannels();
  if (established_) functions_.ReleaseContext(context_);
  established_ = false;
}

}  // namespace pcsc
}  // namespace device
