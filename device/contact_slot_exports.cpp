// mt_32: the contact slots that hold the PSAMs.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// The signature carries no size for answer, so the backend is told kAnswerToResetCapacity, and the
// caller's area must hold that many bytes.
int32_t CARD_CALL sam_reset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) {
    return b.SamReset(handle, slot, param, answer, device::kAnswerToResetCapacity, answerLength);
  });
}

int32_t CARD_CALL sam_transceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                 uint8_t* response, uint16_t* responseLength) {
  // response is taken to hold kResponseCapacity bytes. commandLength goes on as given, so its
  // range is for the backend to judge.
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) {
    return b.SamTransceive(handle, slot, command, commandLength, response, device::kResponseCapacity, responseLength);
  });
}

int32_t CARD_CALL sam_release(int32_t handle, int32_t slot) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.SamRelease(handle, slot); });
}
