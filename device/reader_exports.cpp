// mt_32: opening and closing the reader, and its beeper.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// Goes through OnFreshBackend with kOpenFailure, while the calls that take a handle go through
// OnBackend with kStandInFailure.
int32_t CARD_CALL dev_open(int32_t port, int32_t baud) {
  return device::OnFreshBackend(device::kOpenFailure, [&](DeviceBackend& b) { return b.Open(port, baud); });
}

int32_t CARD_CALL dev_close(int32_t handle) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.Close(handle); });
}

// All four arguments have the same type, so the compiler would not notice time and time2 swapped.
int32_t CARD_CALL dev_beep(int32_t handle, int32_t time, int32_t time2, int32_t count) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.Beep(handle, time, time2, count); });
}
