// Base64 text of bytes, written in pieces so that a file can be encoded
// through a small buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cardsim {

class Base64Writer {
 public:
  // Encodes into out, which holds capacity bytes (the text and a zero byte).
  Base64Writer(char* out, size_t capacity) : out_(out), capacity_(capacity) {}

  // False once the text would not fit.
  bool Add(const uint8_t* bytes, size_t count);
  // Writes the last group and the zero byte; returns the text length, or -1.
  long Finish();

 private:
  bool Put(char c);
  void Flush(size_t count);

  char* out_;
  size_t capacity_;
  size_t length_ = 0;
  uint8_t group_[3] = {};
  size_t grouped_ = 0;
  bool overflow_ = false;
};

}  // namespace cardsim
