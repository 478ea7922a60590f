/*
 * Turns bytes into text high digit first, and single digits back into values by comparing
 * character ranges.
 */
#include "hex.h"

namespace common {

int BytesToHex(const uint8_t* data, int length, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  int pos = 0;
  for (int i = 0; i < length; ++i) {
    // 0x3F gives '3', then 'F'.
    out[pos++] = kDigits[data[i] >> 4];
    out[pos++] = kDigits[data[i] & 0x0F];
  }
  out[pos] = '\0';
  return 0;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace common
