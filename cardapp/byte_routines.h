// Small byte and text routines of the card layer.
#pragma once

#include <cstdint>

namespace cardapp {

// Writes value into out[0..count-1], most significant byte first. A negative
// value is taken as 0; a value wider than count bytes keeps its low bytes;
// count 0 or less writes nothing. Returns 0.
int32_t IntToBytes(int32_t value, int32_t count, uint8_t* out);

// out[i] = a[i] XOR b[i] for i below length; length 0 or less writes nothing.
// Returns 0.
int32_t XorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t length);

// Cuts the trailing spaces (20 hex only) of text in place and returns the
// position of its first character that is not a space. Tabs and other blanks
// are kept. The result always points into text.
char* TrimSpaces(char* text);

}  // namespace cardapp
