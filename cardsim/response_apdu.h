// A card's answer: up to 256 data bytes and the status word, in a fixed area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "status_words.h"

namespace cardsim {

constexpr size_t kMaxResponseData = 256;
constexpr size_t kMaxResponseLength = kMaxResponseData + 2;

class ResponseApdu {
 public:
  void Clear() {
    length_ = 0;
    status_ = sw::kSuccess;
  }
  // Appends data; false (and nothing appended) when it would pass 256 bytes.
  bool Append(const uint8_t* bytes, size_t count);
  bool AppendByte(uint8_t byte) { return Append(&byte, 1); }
  // Ends the answer with a status word alone, dropping any data.
  void Fail(StatusWord status) {
    length_ = 0;
    status_ = status;
  }
  void SetStatus(StatusWord status) { status_ = status; }

  const uint8_t* data() const { return data_.data(); }
  size_t dataLength() const { return length_; }
  StatusWord status() const { return status_; }

 private:
  std::array<uint8_t, kMaxResponseData> data_{};
  size_t length_ = 0;
  StatusWord status_ = sw::kSuccess;
};

}  // namespace cardsim
