// How the contact-slot entry points name the reader's slots and reset them.
#pragma once

#include <cstdint>

#include "slot_numbers.h"

namespace readerdrv {

using common::VendorSlotOf;

// The reset parameter follows the CPU parameter last set: 48 for 20, else 16.
inline int32_t ResetParameterFor(int32_t cpuParameter) { return cpuParameter == 20 ? 48 : 16; }

}  // namespace readerdrv
