/*
 * Appends data within the fixed area.
 */
#include "response_apdu.h"

#include <cstring>

namespace cardsim {

bool ResponseApdu::Append(const uint8_t* bytes, size_t count) {
  // Subtracting avoids overflow: with 250 bytes held, 7 exceed the 6 left.
  if (count > kMaxResponseData - length_) return false;
  if (count > 0) std::memcpy(data_.data() + length_, bytes, count);
  length_ += count;
  return true;
}

}  // namespace cardsim
