// A caller's output area: where a routine may write, and how much.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cardapp {

struct ByteArea {
  uint8_t* data;
  int32_t size;

  ByteArea(uint8_t* bytes, int32_t capacity) : data(bytes), size(capacity) {}
  template <size_t N>
  ByteArea(std::array<uint8_t, N>& bytes) : data(bytes.data()), size(static_cast<int32_t>(N)) {}
};

}  // namespace cardapp
