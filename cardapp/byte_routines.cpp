/*
 * Plain byte and text helpers that keep no state and write only through the pointers they are
 * given.
 */
#include "byte_routines.h"

#include <cstring>

namespace cardapp {

int32_t IntToBytes(int32_t value, int32_t count, uint8_t* out) {
  uint32_t rest = value < 0 ? 0u : static_cast<uint32_t>(value);
  // Filled from the last byte back: 0x1234 with count 3 gives 00 12 34.
  for (int32_t i = count - 1; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(rest & 0xFFu);
    rest >>= 8;
  }
  return 0;
}

int32_t XorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t length) {
  for (int32_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(a[i] ^ b[i]);
  return 0;
}

char* TrimSpaces(char* text) {
  char* start = text;
  while (*start == ' ') ++start;
  // A text of spaces only is emptied completely, not just skipped.
  char* end = text + std::strlen(text);
  while (end > text && end[-1] == ' ') *--end = '\0';
  // For three spaces start is text + 3, still on the original terminator, so the result is empty.
  return start;
}

}  // namespace cardapp
