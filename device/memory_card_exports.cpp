// mt_32: contactless memory cards (sector authentication, blocks and values).
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// keyType, block and key go to the backend as given, and nothing about the authentication is
// remembered here, so the order of authentication and block access is not enforced at this level.
int32_t CARD_CALL m1_authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.M1Authenticate(handle, keyType, block, key); });
}

int32_t CARD_CALL m1_read(int32_t handle, int32_t block, uint8_t* data) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.M1Read(handle, block, data); });
}

int32_t CARD_CALL m1_write(int32_t handle, int32_t block, const uint8_t* data) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.M1Write(handle, block, data); });
}

int32_t CARD_CALL m1_init_value(int32_t handle, int32_t block, int32_t value) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.M1InitValue(handle, block, value); });
}

// When something throws inside, the answer is kStandInFailure and *value may not have been
// written, so it counts only after the result has been checked.
int32_t CARD_CALL m1_read_value(int32_t handle, int32_t block, int32_t* value) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.M1ReadValue(handle, block, value); });
}

// Makes the one M1Increment call and no M1Transfer after it; a caller that needs the transfer asks
// for it with m1_transfer.
int32_t CARD_CALL m1_increment(int32_t handle, int32_t block, int32_t value) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.M1Increment(handle, block, value); });
}

int32_t CARD_CALL m1_decrement(int32_t handle, int32_t block, int32_t value) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.M1Decrement(handle, block, value); });
}

// Each entry point takes the lock for itself, so m1_increment followed by m1_transfer is not one
// step: a call from another thread can come between them.
int32_t CARD_CALL m1_transfer(int32_t handle, int32_t block) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.M1Transfer(handle, block); });
}

int32_t CARD_CALL m1_restore(int32_t handle, int32_t block) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.M1Restore(handle, block); });
}
