/*
 * Each slot pairs a PSAM's image with the PsamOs that runs on it, plus a powered flag. Reset must
 * succeed before Transceive passes commands on, and Release or a new session ends that state. Bad
 * arguments are reported before an empty slot.
 */
#include "psam_slots.h"

#include "card_exchange.h"
#include "device_contract.h"

namespace cardsim {

void PsamSlots::Insert(const PsamProfile& psam) {
  Slot& slot = slots_[static_cast<size_t>(psam.slot)];
  // The image comes first because PsamOs keeps a pointer to it; on the heap it stays at one
  // address.
  slot.image = std::make_unique<PsamImage>(BuildPsam(psam));
  slot.os = std::make_unique<PsamOs>(*slot.image);
}

void PsamSlots::StartSession() {
  for (Slot& slot : slots_) {
    slot.powered = false;
    if (slot.os) slot.os->Reset();
  }
}

PsamSlots::Slot* PsamSlots::At(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return &slots_[static_cast<size_t>(slot)];
}

int32_t PsamSlots::Reset(int32_t slot, uint8_t* answer, size_t answerCapacity, uint8_t* answerLength) {
  Slot* target = At(slot);
  if (target == nullptr || answer == nullptr || answerLength == nullptr) return devops::status::kBadArgument;
  if (!target->os) return devops::status::kNoCard;
  // Copying the answer comes before any change, so a failure here leaves the chip's state and the
  // powered flag as they were.
  if (!CopyAnswerToReset(target->image->atr, answer, answerCapacity, answerLength)) return devops::status::kBadArgument;
  target->os->Reset();
  target->powered = true;
  return devops::status::kOk;
}

int32_t PsamSlots::Transceive(const FaultPlan& faults, int32_t slot, const uint8_t* command, int32_t commandLength,
                              uint8_t* response, size_t responseCapacity, uint16_t* responseLength) {
  Slot* target = At(slot);
  if (target == nullptr || !ExchangeAreasValid(command, commandLength, response, responseCapacity, responseLength))
    return devops::status::kBadArgument;
  if (!target->os) return devops::status::kNoCard;
  // A PSAM that is present but not yet reset, or already released, gets its own status, distinct
  // from an empty slot's.
  if (!target->powered) return devops::status::kCardNotReady;
  ResponseApdu answer;
  target->os->Process(command, static_cast<size_t>(commandLength), &answer);
  SendAnswer(faults, Interface::Psam, command, commandLength, answer, response, responseCapacity, responseLength);
  return devops::status::kOk;
}

// An empty slot also gives kOk. The chip's state stays until the next Reset or session clears it.
int32_t PsamSlots::Release(int32_t slot) {
  Slot* target = At(slot);
  if (target == nullptr) return devops::status::kBadArgument;
  target->powered = false;
  return devops::status::kOk;
}

}  // namespace cardsim
