#include "device_session.h"

#include "device_api.h"
#include "vendor_status.h"

namespace readerdrv {

DeviceSession::DeviceSession(int32_t callerHandle, const PortSettings& settings) : handle_(callerHandle) {
  if (callerHandle > 0) return;
  handle_ = dev_open(settings.portIndex, settings.baudRate);
  // Only the open's own failure values count here: 0 and other negative
  // values are handles this session works with.
  if (OpenRefused(handle_)) {
    ready_ = false;
    return;
  }
  ownsHandle_ = true;
}

DeviceSession::~DeviceSession() {
  // Closing is best effort: the call's outcome is already decided.
  if (ownsHandle_) dev_close(handle_);
}

}  // namespace readerdrv
