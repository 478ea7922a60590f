// Upper-case hexadecimal text of bytes, shared by the card library (card
// numbers, status words) and the reader driver (PIN-pad key text).
#pragma once

#include <cstdint>

namespace common {

// Writes 2 * length upper-case hex characters and a zero byte into out
// (2 * length + 1 bytes). A length of 0 or less writes only the zero byte.
int BytesToHex(const uint8_t* data, int length, char* out);

// The value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

}  // namespace common
