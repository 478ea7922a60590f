// How the contact-slot entry points name the reader's slots and reset them.
#pragma once

#include <cstdint>

namespace readerdrv {

// Slot types 2, 3 and 4 are the reader's slots 1 to 3; every other value,
// 1, 0 and negative ones among them, is slot 0.
inline int32_t VendorSlotOf(int32_t slotType) {
  switch (slotType) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

// The reset parameter follows the CPU parameter last set: 48 for 20, else 16.
inline int32_t ResetParameterFor(int32_t cpuParameter) { return cpuParameter == 20 ? 48 : 16; }

}  // namespace readerdrv
