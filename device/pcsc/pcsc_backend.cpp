#include "pcsc_backend.h"

#include <cstdio>
#include <cstring>

#include "device_contract.h"

namespace device {
namespace pcsc {
namespace {

namespace status = devops::status;

constexpr uint8_t kGetUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};

// The device status that stands for a PC/SC result.
int32_t StatusOf(Result result) {
  switch (result) {
    case kSuccess:
      return status::kOk;
    case kTimeout:
      return status::kTimedOut;
    case kCancelled:
      return status::kCancelled;
    case kUnknownReader:
    case kReaderUnavailable:
    case kNoReadersAvailable:
    case kNoService:
    case kServiceStopped:
    case kInvalidHandle:
      return status::kNoDevice;
    case kInsufficientBuffer:
      return status::kBadArgument;
    default:
      return status::kNoCard;  // removed, reset, unpowered, mute: no card to talk to
  }
}

}  // namespace

PcscBackend::PcscBackend(Functions& functions, const PcscSettings& settings)
    : functions_(&functions), settings_(settings) {
  if (settings.timeoutMs > 0) {
    bounded_ = std::make_unique<BoundedFunctions>(functions, settings.timeoutMs);
    functions_ = bounded_.get();
  }
}

PcscBackend::~PcscBackend() { EndSession(); }

bool PcscBackend::HasOpenHandles() const {
  for (int32_t h : handles_)
    if (h != 0) return true;
  return false;
}

bool PcscBackend::Open(int32_t handle) const {
  if (handle <= 0) return false;
  for (int32_t h : handles_)
    if (h == handle) return true;
  return false;
}

void PcscBackend::Report(const char* message) {
  // Once per distinct message, not at every open.
  if (std::strcmp(message, lastReport_.data()) == 0) return;
  std::snprintf(lastReport_.data(), lastReport_.size(), "%s", message);
  std::fprintf(stderr, "device stand-in: %s\n", message);
}

bool PcscBackend::StartSession() {
  if (functions_->EstablishContext(&context_) != kSuccess) return false;
  inSession_ = true;
  uint32_t length = static_cast<uint32_t>(readerNames_.size() - 1);
  std::memset(readerNames_.data(), 0, readerNames_.size());
  if (functions_->ListReaders(context_, readerNames_.data(), &length) != kSuccess || length > readerNames_.size() - 1) {
    EndSession();
    return false;
  }
  std::array<ListedReader, kMostReaders> readers;
  int count = SplitReaderList(readerNames_.data(), length, &readers);
  if (count == 0) {
    EndSession();
    return false;
  }
  // What each reader holds, without connecting to any of them.
  std::array<ReaderState, kMostReaders> states;
  for (int i = 0; i < count; ++i) states[i].reader = readers[i].name;
  if (functions_->GetStatusChange(context_, 0, states.data(), static_cast<uint32_t>(count)) == kSuccess) {
    for (int i = 0; i < count; ++i) {
      readers[i].cardPresent = (states[i].eventState & kStatePresent) != 0;
      readers[i].atrLength = states[i].atrLength < readers[i].atr.size() ? states[i].atrLength : readers[i].atr.size();
      std::memcpy(readers[i].atr.data(), states[i].atr, readers[i].atrLength);
    }
  }
  ReaderChoice choice;
  char message[256];
  if (!ChooseReaders(settings_, readers.data(), count, &choice, message, sizeof message)) {
    Report(message);
    EndSession();
    return false;
  }
  card_.Attach(functions_, context_, choice.cardReader >= 0 ? readers[choice.cardReader].name : "");
  for (int s = 0; s < kSlotCount; ++s)
    slots_[s].Attach(functions_, context_, choice.slotReaders[s] >= 0 ? readers[choice.slotReaders[s]].name : "");
  return true;
}

void PcscBackend::EndSession() {
  if (!inSession_) return;
  card_.Detach();
  for (CardChannel& s : slots_) s.Detach();
  functions_->ReleaseContext(context_);
  inSession_ = false;
}

int32_t PcscBackend::DevOpen(int32_t, int32_t) {
  if (!HasOpenHandles() && !StartSession()) return devops::kOpenRefused;
  for (int32_t& h : handles_) {
    if (h != 0) continue;
    lastHandle_ = lastHandle_ >= 0x7FFF ? 1 : lastHandle_ + 1;
    h = lastHandle_;
    return h;
  }
  return devops::kOpenRefused;
}

int32_t PcscBackend::DevClose(int32_t handle) {
  if (!Open(handle)) return status::kNoDevice;
  for (int32_t& h : handles_)
    if (h == handle) h = 0;
  if (!HasOpenHandles()) EndSession();
  return status::kOk;
}

void PcscBackend::ReadSerial(uint8_t* serial) {
  std::memset(serial, 0, devops::kSerialSize);
  uint8_t answer[16];
  size_t n = 0;
  // Readers that do not know the command answer with an error status word.
  if (card_.Exchange(kGetUid, sizeof kGetUid, answer, sizeof answer, &n) != kSuccess) return;
  if (n < 2 || answer[n - 2] != 0x90 || answer[n - 1] != 0x00) return;
  n -= 2;
  std::memcpy(serial, answer, n < devops::kSerialSize ? n : devops::kSerialSize);
}

int32_t PcscBackend::RfActivate(int32_t handle, int32_t, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) {
  if (!Open(handle)) return status::kNoDevice;
  if (serial == nullptr || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  size_t n = 0;
  Result r = card_.Activate(false, answer, devops::kAnswerToResetSize, &n);
  if (r != kSuccess) return StatusOf(r);
  ReadSerial(serial);
  if (!card_.Connected()) return status::kNoCard;
  *answerLength = static_cast<uint8_t>(n);
  return status::kOk;
}

int32_t PcscBackend::RfFind(int32_t handle, int32_t, uint8_t* serial) {
  if (!Open(handle)) return status::kNoDevice;
  if (serial == nullptr) return status::kBadArgument;
  if (!card_.Connected()) {
    // PC/SC knows no search short of connecting to the card.
    uint8_t atr[devops::kAnswerToResetSize];
    size_t n = 0;
    Result r = card_.Activate(false, atr, sizeof atr, &n);
    if (r != kSuccess) return StatusOf(r);
  }
  ReadSerial(serial);
  return card_.Connected() ? status::kOk : status::kNoCard;
}

int32_t PcscBackend::Exchange(CardChannel& channel, const uint8_t* command, int32_t commandLength, uint8_t* response,
                              uint16_t* responseLength) {
  if (command == nullptr || response == nullptr || responseLength == nullptr || commandLength < 0)
    return status::kBadArgument;
  size_t n = 0;
  Result r = channel.Exchange(command, static_cast<size_t>(commandLength), response, devops::kResponseSize, &n);
  *responseLength = static_cast<uint16_t>(n);
  return StatusOf(r);
}

int32_t PcscBackend::RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                  uint16_t* responseLength) {
  if (!Open(handle)) return status::kNoDevice;
  return Exchange(card_, command, commandLength, response, responseLength);
}

int32_t PcscBackend::RfHaltCpu(int32_t handle) {
  if (!Open(handle)) return status::kNoDevice;
  if (!card_.Connected()) return status::kNoCard;
  // Reset on the way out: the next activation finds the card fresh.
  card_.Release(kResetCardDisposition);
  return status::kOk;
}

int32_t PcscBackend::RfHalt(int32_t handle) {
  if (!Open(handle)) return status::kNoDevice;
  card_.Release(kLeaveCard);
  return status::kOk;
}

CardChannel* PcscBackend::Slot(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return &slots_[static_cast<size_t>(slot)];
}

int32_t PcscBackend::SamReset(int32_t handle, int32_t slot, int32_t, uint8_t* answer, uint8_t* answerLength) {
  if (!Open(handle)) return status::kNoDevice;
  CardChannel* channel = Slot(slot);
  if (channel == nullptr || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  size_t n = 0;
  Result r = channel->Activate(false, answer, devops::kAnswerToResetSize, &n);
  if (r != kSuccess) return StatusOf(r);
  *answerLength = static_cast<uint8_t>(n);
  return status::kOk;
}

int32_t PcscBackend::SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                   uint8_t* response, uint16_t* responseLength) {
  if (!Open(handle)) return status::kNoDevice;
  CardChannel* channel = Slot(slot);
  if (channel == nullptr) return status::kBadArgument;
  return Exchange(*channel, command, commandLength, response, responseLength);
}

int32_t PcscBackend::SamRelease(int32_t handle, int32_t slot) {
  if (!Open(handle)) return status::kNoDevice;
  CardChannel* channel = Slot(slot);
  if (channel == nullptr) return status::kBadArgument;
  channel->Release(kUnpowerCard);
  return status::kOk;
}

int32_t PcscBackend::StorageCommand(const uint8_t* command, size_t length, uint8_t* data, size_t capacity) {
  uint8_t answer[devops::kBlockSize + 2];
  size_t n = 0;
  Result r = card_.Exchange(command, length, answer, sizeof answer, &n);
  if (r != kSuccess) return StatusOf(r);
  if (answer[n - 2] != 0x90 || answer[n - 1] != 0x00 || n - 2 != capacity) return status::kRefused;
  if (capacity > 0) std::memcpy(data, answer, capacity);
  return status::kOk;
}

int32_t PcscBackend::M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) {
  if (!Open(handle)) return status::kNoDevice;
  if (key == nullptr || (keyType != 0 && keyType != 1) || block < 0 || block > 0xFF) return status::kBadArgument;
  // The key goes into the reader's volatile key 0, which then opens the block's sector.
  uint8_t load[5 + devops::kSectorKeySize] = {0xFF, 0x82, 0x00, 0x00, devops::kSectorKeySize};
  std::memcpy(load + 5, key, devops::kSectorKeySize);
  int32_t s = StorageCommand(load, sizeof load, nullptr, 0);
  volatile uint8_t* wipe = load;  // a wipe the compiler keeps
  for (size_t i = 0; i < sizeof load; ++i) wipe[i] = 0;
  if (s != status::kOk) return s;
  const uint8_t authenticate[] = {0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, static_cast<uint8_t>(block),
                                  static_cast<uint8_t>(keyType == 0 ? 0x60 : 0x61), 0x00};
  return StorageCommand(authenticate, sizeof authenticate, nullptr, 0);
}

int32_t PcscBackend::M1Read(int32_t handle, int32_t block, uint8_t* data) {
  if (!Open(handle)) return status::kNoDevice;
  if (data == nullptr || block < 0 || block > 0xFF) return status::kBadArgument;
  const uint8_t read[] = {0xFF, 0xB0, 0x00, static_cast<uint8_t>(block), devops::kBlockSize};
  return StorageCommand(read, sizeof read, data, devops::kBlockSize);
}

int32_t PcscBackend::M1Write(int32_t handle, int32_t block, const uint8_t* data) {
  if (!Open(handle)) return status::kNoDevice;
  if (data == nullptr || block < 0 || block > 0xFF) return status::kBadArgument;
  uint8_t update[5 + devops::kBlockSize] = {0xFF, 0xD6, 0x00, static_cast<uint8_t>(block), devops::kBlockSize};
  std::memcpy(update + 5, data, devops::kBlockSize);
  return StorageCommand(update, sizeof update, nullptr, 0);
}

}  // namespace pcsc
}  // namespace device
