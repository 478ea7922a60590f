#include "response_apdu.h"

#include <cstring>

namespace cardsim {

bool ResponseApdu::Append(const uint8_t* bytes, size_t count) {
  if (count > kMaxResponseData - length_) return false;
  if (count > 0) std::memcpy(data_.data() + length_, bytes, count);
  length_ += count;
  return true;
}

size_t ResponseApdu::CopyWire(uint8_t* out, size_t capacity) const {
  if (out == nullptr || capacity < wireLength()) return 0;
  if (length_ > 0) std::memcpy(out, data_.data(), length_);
  out[length_] = static_cast<uint8_t>(status_ >> 8);
  out[length_ + 1] = static_cast<uint8_t>(status_ & 0xFF);
  return wireLength();
}

}  // namespace cardsim
