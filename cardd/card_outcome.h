// What one call of the card library gave, as the card worker hands it on.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "card_calls.h"

namespace cardd {

enum class CardCall { kReadCard, kReadQrCode };

// Its result code and text (the holder line or the QR code, GBK).
struct CardOutcome {
  CardCall call = CardCall::kReadCard;
  int32_t code = 0;
  std::array<char, common::kCardTextAreaSize> text{};

  std::string_view Text() const { return std::string_view(text.data(), strnlen(text.data(), text.size())); }
};

}  // namespace cardd
