// How the device libraries' results are read.
#pragma once

#include <cstdint>

namespace readerdrv {

// A status of the reader library fails when its low 16 bits are not 0; the
// upper half carries nothing the driver relies on.
inline bool VendorFailed(int32_t status) { return (static_cast<uint32_t>(status) & 0xFFFFu) != 0; }

// The reader's open returns a handle; values above 0xFFFFFF00 are its failures.
inline bool OpenRefused(int32_t handle) { return static_cast<uint32_t>(handle) > 0xFFFFFF00u; }

}  // namespace readerdrv
