// Opening and closing the reader for a caller who keeps the handle between
// calls. The driver keeps no handle of its own.
#include "device_api.h"
#include "device_trace.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

int32_t CARD_CALL Reader_Init() {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const PortSettings settings = ReadPortSettings();
  const int64_t start = DeviceTraceStart();
  const int32_t handle = dev_open(settings.portIndex, settings.baudRate);
  if (start != 0) TraceDeviceOperation("dev_open", settings.portIndex, settings.baudRate, handle, start);
  // Unlike a per-call session, a caller's handle must be non-negative.
  if (handle < 0) return CARD_E_OPEN_READER;
  plat::PumpMessages();
  return handle;
}

int32_t CARD_CALL Reader_Exit(int32_t handle) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  const int64_t start = DeviceTraceStart();
  const int32_t status = dev_close(handle);
  if (start != 0) TraceDeviceOperation("dev_close", handle, 0, status, start);
  return devops::StatusFailed(status) ? CARD_E_CLOSE_READER : CARD_OK;
}
