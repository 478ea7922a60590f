/*
 * Accumulates unsigned, so overflow wraps: bytes 0x90, 0x00 give 36864.
 */
#include "byte_order.h"

namespace readerdrv {

int32_t BytesToInt(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) + bytes[i];
  return static_cast<int32_t>(value);
}

}  // namespace readerdrv
