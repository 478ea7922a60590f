// mt_32: the PIN pad.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// The lambda holds the arguments by reference, as in the other calls here, so it must finish
// before this function returns and must not be stored for later.
int32_t CARD_CALL pad_load_main_key(int32_t handle, int32_t a, int32_t b, int32_t c) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& d) { return d.PadLoadMainKey(handle, a, b, c); });
}

// keyHex is passed on as a bare pointer, neither copied nor checked here, so the caller's text has
// to stay in place for the whole call.
int32_t CARD_CALL pad_load_work_key(int32_t handle, int32_t keyType, int32_t a, int32_t b, const char* keyHex) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& d) { return d.PadLoadWorkKey(handle, keyType, a, b, keyHex); });
}

int32_t CARD_CALL pad_select_work_key(int32_t handle, int32_t a, int32_t b) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& d) { return d.PadSelectWorkKey(handle, a, b); });
}

// No range is applied to length at this level; the backend receives the caller's number, zero or
// negative included.
int32_t CARD_CALL pad_set_pin_length(int32_t handle, int32_t length) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& d) { return d.PadSetPinLength(handle, length); });
}

// The value goes on in seconds, without conversion.
int32_t CARD_CALL pad_set_timeout(int32_t handle, int32_t seconds) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& d) { return d.PadSetTimeout(handle, seconds); });
}

// a is the size of pinText, the zero byte included.
int32_t CARD_CALL pad_read_plain_pin(int32_t handle, int32_t a, char* pinText) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& d) { return d.PadReadPlainPin(handle, a, pinText); });
}

int32_t CARD_CALL pad_read_pin_block(int32_t handle, int32_t a, int32_t b, char* pinHex) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& d) { return d.PadReadPinBlock(handle, a, b, pinHex); });
}

// The one pad call without a handle, so nothing here ties the mode to a particular open reader.
int32_t CARD_CALL pad_set_mode(int32_t mode) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& d) { return d.PadSetMode(mode); });
}
