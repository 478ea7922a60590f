// Helpers of the fake device libraries: record a call, hand out its answer,
// and write the scripted bytes into an output buffer of known capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fake_device_script.h"

namespace fakedev {

inline FakeAnswer Record(FakeOp op, std::initializer_list<int32_t> args, const void* bytes = nullptr,
                         size_t byteCount = 0) {
  FakeAnswer answer;
  FakeDevice_Record(op, args.begin(), static_cast<int32_t>(args.size()), bytes, static_cast<int32_t>(byteCount),
                    &answer);
  return answer;
}

// A text argument's bytes with its NUL, as far as the record keeps them.
inline int32_t TextBytes(const char* text) {
  if (text == nullptr) return 0;
  return static_cast<int32_t>(strnlen(text, kFakeCapturedCapacity - 1) + 1);
}

// Writes the scripted data (at most capacity bytes) into out.
inline void WriteData(const FakeAnswer& answer, void* out, size_t capacity) {
  if (out == nullptr || answer.dataLength < 0) return;
  size_t n = static_cast<size_t>(answer.dataLength);
  if (n > capacity) n = capacity;
  if (n > static_cast<size_t>(kFakeDataCapacity)) n = kFakeDataCapacity;
  std::memcpy(out, answer.data, n);
}

}  // namespace fakedev
