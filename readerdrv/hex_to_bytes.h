// Hexadecimal text to bytes, for the PIN pad's enciphered PIN block.
#pragma once

#include <cstdint>

namespace readerdrv {

// Reads count bytes from text, two characters a byte, high nibble first.
// A character that is not a hexadecimal digit reads as F, and so does every
// nibble from the text's NUL on (nothing after the NUL is read): the text is
// taken as padded on the right with F. Writes count bytes and a zero byte
// (count + 1 bytes). Returns 0.
int HexToBytes(const char* text, int count, uint8_t* out);

}  // namespace readerdrv
