// The two ways of reading the holder fields, and the helpers they share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "apdu_exchange.h"

namespace cardapp {

// Each fills g_holderFields inside the open session; 0 or a negative code.
int32_t ReadCityCardHolder();
int32_t ReadSocialSecurityHolder();

// Writes Count card bytes into field at At, and the zero byte after them.
template <size_t At, size_t Count, size_t N>
void PutField(std::array<char, N>& field, const uint8_t* bytes) {
  static_assert(At + Count < N, "the field keeps room for its zero byte");
  std::memcpy(field.data() + At, bytes, Count);
  field[At + Count] = '\0';
}

}  // namespace cardapp
