// A reader that is not there: every open fails and every operation reports
// that it is not supported. Chosen by "backend=none", and used when the
// configured backend cannot be set up.
#pragma once

#include "backend.h"

namespace device {

class UnattachedBackend final : public DeviceBackend {
 public:
  bool HasOpenHandles() const override { return false; }
};

}  // namespace device
