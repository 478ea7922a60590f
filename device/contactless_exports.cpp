// mt_32: the contactless field (CPU card activation and exchanges, search and halt).
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// Only answer gets a size here, kAnswerToResetCapacity; serial is passed on without one, so its
// size rests on the device contract alone.
int32_t CARD_CALL rf_activate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) {
    return b.RfActivate(handle, mode, serial, answer, device::kAnswerToResetCapacity, answerLength);
  });
}

// OnBackend holds the process-wide lock until RfTransceive returns, so calls from other threads,
// those for the PSAM slots too, wait for this exchange.
int32_t CARD_CALL rf_transceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                uint16_t* responseLength) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) {
    return b.RfTransceive(handle, command, commandLength, response, device::kResponseCapacity, responseLength);
  });
}

int32_t CARD_CALL rf_halt_cpu(int32_t handle) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.RfHaltCpu(handle); });
}

// Works on the backend as it stands: a changed configuration is not looked at here unless no
// backend exists yet.
int32_t CARD_CALL rf_find(int32_t handle, int32_t mode, uint8_t* serial) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.RfFind(handle, mode, serial); });
}

int32_t CARD_CALL rf_halt(int32_t handle) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.RfHalt(handle); });
}
