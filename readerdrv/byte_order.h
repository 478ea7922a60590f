// Big-endian byte strings as numbers: card serial numbers and status words.
#pragma once

#include <cstdint>

namespace readerdrv {

// The count bytes read as a big-endian number, wrapped to 32 bits: four bytes
// whose first is 0x80 or more give a negative value; a count of 0 or less gives 0.
int32_t BytesToInt(const uint8_t* bytes, int count);

}  // namespace readerdrv
