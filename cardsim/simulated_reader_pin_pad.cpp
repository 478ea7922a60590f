// The reader's PIN-pad operations. The pad answers how the holder's entry
// ended; the operations answer that in the device library's statuses.
#include "simulated_reader.h"

namespace cardsim {
namespace {

// Whatever is not Done, Cancelled or TimedOut falls through to kRefused, so a result newly added
// to PadResult is reported as refused until it gets a line here.
int32_t PadStatus(PadResult result) {
  if (result == PadResult::Done) return devops::status::kOk;
  if (result == PadResult::Cancelled) return devops::status::kCancelled;
  if (result == PadResult::TimedOut) return devops::status::kTimedOut;
  return devops::status::kRefused;
}

}  // namespace

int32_t SimulatedReader::PadLoadMainKey(int32_t handle, int32_t value1, int32_t value2, int32_t value3) {
  return Admitted(handle, Operation::PadLoadMainKey,
                  [&] { return PadStatus(pinPad_.LoadMainKey(value1, value2, value3)); });
}

int32_t SimulatedReader::PadLoadWorkKey(int32_t handle, int32_t keyType, int32_t, int32_t, const char* keyHex) {
  // The two unnamed integers of the signature are dropped; just the key type and the hex text
  // reach the pad. The text has no length beside it.
  return Admitted(handle, Operation::PadLoadWorkKey, [&] { return PadStatus(pinPad_.LoadWorkKey(keyType, keyHex)); });
}

int32_t SimulatedReader::PadSelectWorkKey(int32_t handle, int32_t selector1, int32_t selector2) {
  return Admitted(handle, Operation::PadSelectWorkKey,
                  [&] { return PadStatus(pinPad_.SelectWorkKey(selector1, selector2)); });
}

int32_t SimulatedReader::PadSetPinLength(int32_t handle, int32_t length) {
  return Admitted(handle, Operation::PadSetPinLength, [&] { return PadStatus(pinPad_.SetPinLength(length)); });
}

int32_t SimulatedReader::PadSetTimeout(int32_t handle, int32_t seconds) {
  return Admitted(handle, Operation::PadSetTimeout, [&] { return PadStatus(pinPad_.SetTimeout(seconds)); });
}

int32_t SimulatedReader::PadReadPlainPin(int32_t handle, int32_t capacity, char* pinText) {
  // The capacity goes to the pad ahead of the buffer, so the limit on the text written there is
  // applied by the pad, not here.
  return Admitted(handle, Operation::PadReadPlainPin,
                  [&] { return PadStatus(pinPad_.ReadPlainPin(capacity, pinText)); });
}

int32_t SimulatedReader::PadReadPinBlock(int32_t handle, int32_t, int32_t, char* pinHex) {
  // Unlike the plain PIN, no capacity is passed: both unnamed integers are ignored, and the caller
  // must provide room for the whole block text.
  return Admitted(handle, Operation::PadReadPinBlock, [&] { return PadStatus(pinPad_.ReadPinBlock(pinHex)); });
}

// The mode is the pad's alone: no handle names it.
int32_t SimulatedReader::PadSetMode(int32_t mode) {
  // With no handle to check, Admitted is bypassed and the fault is tested directly. It must come
  // first, so that an injected fault leaves the pad's mode unchanged.
  if (faults_.Fails(Operation::PadSetMode)) return devops::status::kInjectedFault;
  pinPad_.SetMode(mode);
  return devops::status::kOk;
}

}  // namespace cardsim
