// mthy_32: the QR scanner beside the reader.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// Passes 0 where the other scanner calls pass -1, so the failure value of an open must not be
// copied from its neighbours.
int32_t CARD_CALL hy_open_device(int32_t port, int32_t baud) {
  return device::OnFreshBackend(0, [&](DeviceBackend& b) { return b.ScannerOpen(port, baud); });
}

int32_t CARD_CALL hy_set_scaner_backlight(int32_t handle, int32_t on) {
  return device::OnBackend(-1, [&](DeviceBackend& b) { return b.ScannerBacklight(handle, on); });
}

// Reaches ScannerQrCode; GetTwoDimensionCode takes the same parameters but reaches ReaderQrCode.
int32_t CARD_CALL hy_GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) {
  return device::OnBackend(-1, [&](DeviceBackend& b) { return b.ScannerQrCode(handle, scanParam, text); });
}

int32_t CARD_CALL hy_close_device(int32_t handle) {
  return device::OnBackend(-1, [&](DeviceBackend& b) { return b.ScannerClose(handle); });
}
