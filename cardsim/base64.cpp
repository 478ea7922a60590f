/*
 * Collects bytes in groups of three and writes each group as four characters, carrying an
 * unfinished group over from one Add to the next. Finish must come last, since it pads the final
 * group.
 */
#include "base64.h"

namespace cardsim {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

bool Base64Writer::Put(char c) {
  // One byte stays reserved for the final zero: capacity 5 holds four characters. Once set,
  // overflow_ blocks further output.
  if (overflow_ || length_ + 1 >= capacity_) {
    overflow_ = true;
    return false;
  }
  out_[length_++] = c;
  return true;
}

// Unused bytes of the group must be zero: the single byte 4D becomes TQ==.
void Base64Writer::Flush(size_t count) {
  uint32_t v = (static_cast<uint32_t>(group_[0]) << 16) | (static_cast<uint32_t>(group_[1]) << 8) | group_[2];
  Put(kAlphabet[(v >> 18) & 0x3F]);
  Put(kAlphabet[(v >> 12) & 0x3F]);
  Put(count > 1 ? kAlphabet[(v >> 6) & 0x3F] : '=');
  Put(count > 2 ? kAlphabet[v & 0x3F] : '=');
  group_[0] = group_[1] = group_[2] = 0;
  grouped_ = 0;
}

bool Base64Writer::Add(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count && !overflow_; ++i) {
    group_[grouped_++] = bytes[i];
    if (grouped_ == 3) Flush(3);
  }
  return !overflow_;
}

long Base64Writer::Finish() {
  if (grouped_ > 0) Flush(grouped_);
  if (overflow_ || out_ == nullptr || capacity_ == 0) return -1;
  out_[length_] = '\0';
  return static_cast<long>(length_);
}

}  // namespace cardsim
