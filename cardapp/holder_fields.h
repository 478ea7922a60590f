// The six holder fields of the last card read, built here before they are
// copied into the caller's buffer. Each is a zero-terminated text.
#pragma once

#include <array>

namespace cardapp {

struct HolderFields {
  std::array<char, 33> cardNumber;         // 20 or 32 hexadecimal characters
  std::array<char, 51> name;               // GBK text, up to 50 bytes
  std::array<char, 33> identityNumber;     // up to 32 bytes
  std::array<char, 2> sex;                 // one byte
  std::array<char, 10> contactCardNumber;  // up to 9 bytes
};

extern HolderFields g_holderFields;

}  // namespace cardapp
