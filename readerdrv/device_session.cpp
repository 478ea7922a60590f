#include "device_session.h"

#include "device_api.h"
#include "device_trace.h"

namespace readerdrv {

DeviceSession::DeviceSession(int32_t callerHandle, const PortSettings& settings) : handle_(callerHandle) {
  if (callerHandle > 0) return;
  const int64_t start = DeviceTraceStart();
  handle_ = dev_open(settings.portIndex, settings.baudRate);
  if (start != 0) TraceDeviceOperation("dev_open", settings.portIndex, settings.baudRate, handle_, start);
  // Only the open's own failure values count here: 0 and other negative
  // values are handles this session works with.
  if (devops::OpenRefused(handle_)) {
    ready_ = false;
    return;
  }
  ownsHandle_ = true;
}

DeviceSession::~DeviceSession() {
  // Closing is best effort: the call's outcome is already decided.
  if (!ownsHandle_) return;
  const int64_t start = DeviceTraceStart();
  const int32_t status = dev_close(handle_);
  if (start != 0) TraceDeviceOperation("dev_close", handle_, 0, status, start);
}

}  // namespace readerdrv
