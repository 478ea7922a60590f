// The six holder fields of the last card read, built here before they are
// copied into the caller's buffer. Each is a zero-terminated text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cardapp {

struct HolderFields {
  std::array<char, 33> cardNumber;         // 20 or 32 hexadecimal characters
  std::array<char, 51> name;               // GBK text, up to 50 bytes
  std::array<char, 33> identityNumber;     // up to 32 bytes
  std::array<char, 2> sex;                 // one byte
  std::array<char, 10> contactCardNumber;  // up to 9 bytes
};

// Writes Count card bytes into field at At, and the zero byte after them.
template <size_t At, size_t Count, size_t N>
void PutField(std::array<char, N>& field, const uint8_t* bytes) {
  static_assert(At + Count < N, "the field keeps room for its zero byte");
  std::memcpy(field.data() + At, bytes, Count);
  field[At + Count] = '\0';
}

}  // namespace cardapp
