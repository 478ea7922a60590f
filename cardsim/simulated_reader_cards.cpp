// The reader's operations on the contactless field, the memory card in it and
// the PSAM slots.
#include "simulated_reader.h"

namespace cardsim {

// ---- contactless field -------------------------------------------------------------

int32_t SimulatedReader::RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer,
                                    size_t answerCapacity, uint8_t* answerLength) {
  // The lambda captures the parameters by reference, so it is valid only while this call is
  // running and Admitted must not keep it for later. The same holds for the other lambdas handed
  // over here.
  return Admitted(handle, Operation::RfActivate,
                  [&] { return field_.Activate(mode, serial, answer, answerCapacity, answerLength); });
}

int32_t SimulatedReader::RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                      size_t responseCapacity, uint16_t* responseLength) {
  return Admitted(handle, Operation::RfTransceive, [&] {
    // The wait for the card's answer comes before the exchange and inside the lambda, so it takes
    // place only when Admitted runs the action. SamTransceive has no such step.
    faults_.AwaitCardAnswer();
    // The fault source goes down with the command, so the field can consult it during the exchange
    // itself.
    return field_.Transceive(faults_, command, commandLength, response, responseCapacity, responseLength);
  });
}

int32_t SimulatedReader::RfHaltCpu(int32_t handle) {
  return Admitted(handle, Operation::RfHaltCpu, [&] { return field_.HaltCpu(); });
}

int32_t SimulatedReader::RfFind(int32_t handle, int32_t mode, uint8_t* serial) {
  return Admitted(handle, Operation::RfFind, [&] { return field_.Find(mode, serial); });
}

int32_t SimulatedReader::RfHalt(int32_t handle) {
  return Admitted(handle, Operation::RfHalt, [&] { return field_.Halt(); });
}

// ---- memory card -------------------------------------------------------------------------

template <typename Action>
int32_t SimulatedReader::OnMemoryCard(int32_t handle, Operation op, Action action) {
  // Shared path of the M1 operations: it looks the card up afresh on each call, keeps no pointer
  // to it afterwards, and runs the action only when there is a card.
  return Admitted(handle, op, [&] {
    // FoundMemoryCard must set this whenever it returns null, because the value is then returned
    // as it stands and it starts out as kOk.
    int32_t refusal = devops::status::kOk;
    MemoryCard* card = field_.FoundMemoryCard(&refusal);
    if (card == nullptr) return refusal;
    // The card answers only true or false, so whatever made it say false reaches the caller as the
    // one status kRefused.
    return action(*card) ? devops::status::kOk : devops::status::kRefused;
  });
}

int32_t SimulatedReader::M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) {
  // The key is passed on as a bare pointer with no length, so the caller must supply as many bytes
  // as the card's Authenticate reads.
  return OnMemoryCard(handle, Operation::M1Authenticate,
                      [&](MemoryCard& card) { return card.Authenticate(keyType, block, key); });
}
int32_t SimulatedReader::M1Read(int32_t handle, int32_t block, uint8_t* data) {
  // No capacity comes with the buffer, unlike in RfTransceive, so the caller must provide room for
  // all that the card's Read writes.
  return OnMemoryCard(handle, Operation::M1Read, [&](MemoryCard& card) { return card.Read(block, data); });
}
int32_t SimulatedReader::M1Write(int32_t handle, int32_t block, const uint8_t* data) {
  return OnMemoryCard(handle, Operation::M1Write, [&](MemoryCard& card) { return card.Write(block, data); });
}
int32_t SimulatedReader::M1InitValue(int32_t handle, int32_t block, int32_t value) {
  return OnMemoryCard(handle, Operation::M1InitValue, [&](MemoryCard& card) { return card.InitValue(block, value); });
}
int32_t SimulatedReader::M1ReadValue(int32_t handle, int32_t block, int32_t* value) {
  // The stored value comes back through the pointer; the return value is a status and must be
  // checked before the value is used.
  return OnMemoryCard(handle, Operation::M1ReadValue, [&](MemoryCard& card) { return card.ReadValue(block, value); });
}
int32_t SimulatedReader::M1Increment(int32_t handle, int32_t block, int32_t value) {
  // This makes a single card call and issues no Transfer of its own; a caller that wants one has
  // to call M1Transfer separately.
  return OnMemoryCard(handle, Operation::M1Increment, [&](MemoryCard& card) { return card.Increment(block, value); });
}
int32_t SimulatedReader::M1Decrement(int32_t handle, int32_t block, int32_t value) {
  return OnMemoryCard(handle, Operation::M1Decrement, [&](MemoryCard& card) { return card.Decrement(block, value); });
}
int32_t SimulatedReader::M1Transfer(int32_t handle, int32_t block) {
  return OnMemoryCard(handle, Operation::M1Transfer, [&](MemoryCard& card) { return card.Transfer(block); });
}
int32_t SimulatedReader::M1Restore(int32_t handle, int32_t block) {
  return OnMemoryCard(handle, Operation::M1Restore, [&](MemoryCard& card) { return card.Restore(block); });
}

// ---- contact slots -------------------------------------------------------------------

int32_t SimulatedReader::SamReset(int32_t handle, int32_t slot, int32_t, uint8_t* answer, size_t answerCapacity,
                                  uint8_t* answerLength) {
  // The unnamed third integer is ignored, so its value makes no difference to the reset.
  return Admitted(handle, Operation::SamReset,
                  [&] { return slots_.Reset(slot, answer, answerCapacity, answerLength); });
}

int32_t SimulatedReader::SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                       uint8_t* response, size_t responseCapacity, uint16_t* responseLength) {
  return Admitted(handle, Operation::SamTransceive, [&] {
    // The slot number goes on exactly as given; any check of its range is left to slots_.
    return slots_.Transceive(faults_, slot, command, commandLength, response, responseCapacity, responseLength);
  });
}

int32_t SimulatedReader::SamRelease(int32_t handle, int32_t slot) {
  return Admitted(handle, Operation::SamRelease, [&] { return slots_.Release(slot); });
}

}  // namespace cardsim
