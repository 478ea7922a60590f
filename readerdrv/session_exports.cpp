// Opening and closing the reader for a caller who keeps the handle between
// calls. The driver keeps no handle of its own.
#include "device_api.h"
#include "message_pump.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "result_codes.h"
#include "vendor_status.h"

using namespace readerdrv;

int32_t CARD_CALL Reader_Init() {
  const PortSettings settings = ReadPortSettings();
  const int32_t handle = dev_open(settings.portIndex, settings.baudRate);
  // Unlike a per-call session, a caller's handle must be non-negative.
  if (handle < 0) return common::kOpenReaderFailed;
  plat::PumpMessages();
  return handle;
}

int32_t CARD_CALL Reader_Exit(int32_t handle) {
  plat::PumpMessages();
  return VendorFailed(dev_close(handle)) ? common::kCloseReaderFailed : common::kOk;
}
