// mt_32: the reader's own QR function.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

int32_t CARD_CALL GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) {
  return device::OnBackend(-1, [&](DeviceBackend& b) { return b.ReaderQrCode(handle, scanParam, text); });
}
