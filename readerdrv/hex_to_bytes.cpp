#include "hex_to_bytes.h"

#include "hex.h"

namespace readerdrv {
namespace {

// Any character that is not a hexadecimal digit counts as F.
uint8_t NibbleOf(char c) {
  const int value = common::HexDigitValue(c);
  return static_cast<uint8_t>(value < 0 ? 0x0F : value);
}

}  // namespace

int HexToBytes(const char* text, int count, uint8_t* out) {
  bool ended = (text == nullptr);
  const char* p = text;
  // Next nibble, or F once the text has ended; never reads past the NUL.
  auto next = [&]() -> uint8_t {
    if (ended || *p == '\0') {
      ended = true;
      return 0x0F;
    }
    return NibbleOf(*p++);
  };
  int i = 0;
  for (; i < count; ++i) {
    const uint8_t high = next();
    const uint8_t low = next();
    out[i] = static_cast<uint8_t>((high << 4) | low);
  }
  out[i] = 0;
  return 0;
}

}  // namespace readerdrv
