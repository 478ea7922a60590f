// What stands behind the device-library entry points: a reader that answers
// each operation. The simulator is the default; the unattached backend is a
// reader that is not there; the PC/SC backend drives real readers. Every
// operation of the list has a default body that answers "not supported", so a
// backend overrides only what it supports. A backend's operations take the
// entry points' own arguments; the caller's areas have the sizes of the device
// contract (device_contract.h), and the results follow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device_operations.h"

namespace device {

// The answer of an operation a backend does not support, called with the
// operation's arguments only to leave them used.
struct Unsupported {
  devops::ResultKind kind;
  template <typename... Arguments>
  constexpr int32_t operator()(const Arguments&...) const {
    return devops::NotSupported(kind);
  }
};

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;

  // Whether a reader or scanner handle is open; the backend is only replaced when none is.
  virtual bool HasOpenHandles() const = 0;

#define DEVICE_BACKEND_DEFAULT(Method, name, kind, params, args) \
  virtual int32_t Method params { return Unsupported{devops::ResultKind::kind} args; }
  DEVICE_OPERATIONS(DEVICE_BACKEND_DEFAULT)
#undef DEVICE_BACKEND_DEFAULT
};

}  // namespace device
