// The per-call device session of the entry points that accept no handle: a
// handle greater than 0 is used as given and left open; otherwise the reader
// is opened for this one call and closed again on every way out.
#pragma once

#include <cstdint>

#include "port_settings.h"

namespace readerdrv {

class DeviceSession {
 public:
  DeviceSession(int32_t callerHandle, const PortSettings& settings);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // False when the session had to open the reader and the open failed.
  bool ready() const { return ready_; }
  bool ownsHandle() const { return ownsHandle_; }
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_;
  bool ownsHandle_ = false;
  bool ready_ = true;
};

}  // namespace readerdrv
