// The message of a card status word, given as its four hexadecimal characters.
#pragma once

#include <cstdint>

namespace cardapp {

constexpr int32_t kStatusWordMessageSize = 100;

// Writes the message of the first matching row (GBK, at most
// kStatusWordMessageSize bytes) into out, or an empty text when no row
// matches. statusWord is compared without regard to letter case. Returns 0.
int32_t StatusWordMessage(const char* statusWord, char* out);

// The pattern of row `row` (0 first, in the order tried), or nullptr past the
// last row. For the result-code reference.
const char* StatusWordPattern(int32_t row);

}  // namespace cardapp
