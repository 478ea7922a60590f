// How the reader driver numbers the contact slots that the configuration's
// PSAM keys (psamid, sipsamid) name: the device's own slot behind each value.
#pragma once

#include <cstdint>

namespace common {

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

}  // namespace common
