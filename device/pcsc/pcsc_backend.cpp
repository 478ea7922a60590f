/*
 * Answers the device calls by turning each into a CardRequest that the session keeper carries out,
 * and the PC/SC result into a device status. All handles share one session: the first open readies
 * it, the last close lets it go, and a call with a handle not in the table is refused before it
 * reaches a card. Contactless calls go to kCardChannel, module calls to the channel of their slot.
 * Memory-card operations are storage-card commands on the same exchange path, so RfActivate or
 * RfFind must have connected the card first.
 */
#include "pcsc_backend.h"

#include <cstring>

#include "device_contract.h"
#include "secure_wipe.h"

namespace device {
namespace pcsc {
namespace {

namespace status = devops::status;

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
    // CardChannel::Exchange gives this result for a command shorter than four bytes, so such a
    // command ends as a bad argument and not as a missing card.
    case kInsufficientBuffer:
      return status::kBadArgument;
    default:
      return status::kNoCard;  // removed, reset, unpowered, mute: no card to talk to
  }
}

CardRequest RequestFor(Step step, int channel) {
  CardRequest request;
  request.step = step;
  request.channel = channel;
  return request;
}

}  // namespace

PcscBackend::PcscBackend(Functions& functions, const PcscSettings& settings) : sessions_(functions, settings) {}

bool PcscBackend::HasOpenHandles() const {
  for (int32_t h : handles_)
    if (h != 0) return true;
  return false;
}

bool PcscBackend::Open(int32_t handle) const {
  // Zero marks a free entry in handles_, so without this check a handle of 0 would match one and
  // pass as open.
  if (handle <= 0) return false;
  for (int32_t h : handles_)
    if (h == handle) return true;
  return false;
}

int32_t PcscBackend::DevOpen(int32_t, int32_t) {
  // Only the first handle opens the session; further ones join it as it stands. When the session
  // cannot be opened, no entry is taken.
  if (!HasOpenHandles() && sessions_.Open() != kSuccess) return devops::kOpenRefused;
  for (int32_t& h : handles_) {
    if (h != 0) continue;
    // After 0x7FFF the numbers start again at 1, so a new handle is always positive and cannot be
    // mistaken for a free entry.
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
  // The entry is cleared before this test, so closing the last handle is what lets the session go.
  if (!HasOpenHandles()) sessions_.LetGo();
  return status::kOk;
}

// Shared by the contactless and module calls: a null serial means no UID is read, a null answer
// that the answer to reset is not wanted. The caller's buffers are written only on success.
Result PcscBackend::Activate(Step step, int channel, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) {
  CardRequest request = RequestFor(step, channel);
  request.readUid = serial != nullptr;
  CardAnswer a;
  common::WipeOnExit wipeAnswer(&a, sizeof a);
  Result r = sessions_.Carry(request, &a);
  if (r != kSuccess) return r;
  if (serial != nullptr) std::memcpy(serial, a.serial.data(), devops::kSerialSize);
  if (answer != nullptr) {
    // The step caps the length at devops::kAnswerToResetSize, so the caller's buffer must hold
    // that many bytes.
    std::memcpy(answer, a.bytes.data(), a.length);
    *answerLength = static_cast<uint8_t>(a.length);
  }
  return kSuccess;
}

int32_t PcscBackend::RfActivate(int32_t handle, int32_t, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) {
  if (!Open(handle)) return status::kNoDevice;
  if (serial == nullptr || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  return StatusOf(Activate(Step::Activate, kCardChannel, serial, answer, answerLength));
}

int32_t PcscBackend::RfFind(int32_t handle, int32_t, uint8_t* serial) {
  if (!Open(handle)) return status::kNoDevice;
  if (serial == nullptr) return status::kBadArgument;
  // PC/SC knows no search short of connecting to the card.
  return StatusOf(Activate(Step::Find, kCardChannel, serial, nullptr, nullptr));
}

int32_t PcscBackend::Exchange(int channel, const uint8_t* command, int32_t commandLength, uint8_t* response,
                              uint16_t* responseLength) {
  // The length is checked before the copy below, since request.command is a fixed array of
  // kLongestCommand bytes. A call refused here leaves responseLength untouched.
  if (command == nullptr || response == nullptr || responseLength == nullptr || commandLength < 0 ||
      static_cast<size_t>(commandLength) > devops::kLongestCommand)
    return status::kBadArgument;
  CardRequest request = RequestFor(Step::Exchange, channel);
  std::memcpy(request.command.data(), command, static_cast<size_t>(commandLength));
  request.commandLength = static_cast<size_t>(commandLength);
  common::WipeOnExit wipeCommand(request.command);
  CardAnswer a;
  common::WipeOnExit wipeAnswer(&a, sizeof a);
  Result r = sessions_.Carry(request, &a);
  *responseLength = 0;
  if (r != kSuccess) return StatusOf(r);
  // No capacity is passed in, so response must have room for devops::kResponseSize bytes, the most
  // the answer can hold.
  std::memcpy(response, a.bytes.data(), a.length);
  *responseLength = static_cast<uint16_t>(a.length);
  return status::kOk;
}

// With no connection to close, the step gives kNoSmartcard, which becomes kNoCard. RfHaltCpu
// passes that on; RfHalt and SamRelease ignore it and report success.
int32_t PcscBackend::Release(int channel, uint32_t disposition) {
  CardRequest request = RequestFor(Step::Release, channel);
  request.disposition = disposition;
  CardAnswer a;
  return StatusOf(sessions_.Carry(request, &a));
}

int32_t PcscBackend::RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                  uint16_t* responseLength) {
  if (!Open(handle)) return status::kNoDevice;
  return Exchange(kCardChannel, command, commandLength, response, responseLength);
}

int32_t PcscBackend::RfHaltCpu(int32_t handle) {
  if (!Open(handle)) return status::kNoDevice;
  // Reset on the way out: nothing the read opened stays open on the card.
  return Release(kCardChannel, kResetCardDisposition);
}

int32_t PcscBackend::RfHalt(int32_t handle) {
  if (!Open(handle)) return status::kNoDevice;
  // The channel remembers that the card was not left reset, so the next activation resets it after
  // connecting.
  Release(kCardChannel, kLeaveCard);
  return status::kOk;
}

int32_t PcscBackend::SamReset(int32_t handle, int32_t slot, int32_t, uint8_t* answer, uint8_t* answerLength) {
  if (!Open(handle)) return status::kNoDevice;
  if (slot < 0 || slot >= kSlotCount || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  return StatusOf(Activate(Step::Activate, SlotChannel(slot), nullptr, answer, answerLength));
}

int32_t PcscBackend::SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                   uint8_t* response, uint16_t* responseLength) {
  if (!Open(handle)) return status::kNoDevice;
  if (slot < 0 || slot >= kSlotCount) return status::kBadArgument;
  return Exchange(SlotChannel(slot), command, commandLength, response, responseLength);
}

int32_t PcscBackend::SamRelease(int32_t handle, int32_t slot) {
  if (!Open(handle)) return status::kNoDevice;
  if (slot < 0 || slot >= kSlotCount) return status::kBadArgument;
  // Once PC/SC has carried out the power-off, the channel counts the module as left reset, and the
  // next SamReset connects without a second reset.
  Release(SlotChannel(slot), kUnpowerCard);
  return status::kOk;
}

int32_t PcscBackend::StorageCommand(const uint8_t* command, size_t length, uint8_t* data, size_t capacity) {
  uint8_t answer[devops::kResponseSize];
  common::WipeOnExit wipeAnswer(answer, sizeof answer);
  uint16_t n = 0;
  int32_t s = Exchange(kCardChannel, command, static_cast<int32_t>(length), answer, &n);
  if (s != status::kOk) return s;
  // Exchange succeeds only with a status word, so n is at least 2. The data must fill capacity
  // exactly: with capacity 0 only a bare 90 00 passes, and a block read needs kBlockSize + 2
  // bytes. Anything shorter or longer is refused and data stays unwritten.
  if (answer[n - 2] != 0x90 || answer[n - 1] != 0x00 || n - 2u != capacity) return status::kRefused;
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
  // Wiped before the status is looked at, so the key does not stay on the stack when loading it
  // failed.
  common::SecureWipe(load, sizeof load);
  if (s != status::kOk) return s;
  // Block 4 with keyType 0 gives FF 86 00 00 05 01 00 04 60 00. The byte before the block number
  // is its high byte, fixed at 0, hence the limit of 0xFF; the last byte names key 0, the one just
  // loaded.
  const uint8_t authenticate[] = {0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, static_cast<uint8_t>(block),
                                  static_cast<uint8_t>(keyType == 0 ? 0x60 : 0x61), 0x00};
  return StorageCommand(authenticate, sizeof authenticate, nullptr, 0);
}

int32_t PcscBackend::M1Read(int32_t handle, int32_t block, uint8_t* data) {
  if (!Open(handle)) return status::kNoDevice;
  if (data == nullptr || block < 0 || block > 0xFF) return status::kBadArgument;
  // The block number goes in the fourth byte and the expected length in the last, so block 4 is
  // asked for with FF B0 00 04 and kBlockSize.
  const uint8_t read[] = {0xFF, 0xB0, 0x00, static_cast<uint8_t>(block), devops::kBlockSize};
  return StorageCommand(read, sizeof read, data, devops::kBlockSize);
}

int32_t PcscBackend::M1Write(int32_t handle, int32_t block, const uint8_t* data) {
  if (!Open(handle)) return status::kNoDevice;
  if (data == nullptr || block < 0 || block > 0xFF) return status::kBadArgument;
  // The fifth byte is the length of the data that follows, so data must hold a full kBlockSize
  // bytes; part of a block cannot be written.
  uint8_t update[5 + devops::kBlockSize] = {0xFF, 0xD6, 0x00, static_cast<uint8_t>(block), devops::kBlockSize};
  std::memcpy(update + 5, data, devops::kBlockSize);
  return StorageCommand(update, sizeof update, nullptr, 0);
}

}  // namespace pcsc
}  // namespace device
