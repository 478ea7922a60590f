// Reading the holder's six fields from either application of the card.
#pragma once

#include <cstdint>

namespace cardapp {

// Longest holder line, its zero byte included.
constexpr int32_t kHolderLineSize = 119;

// Reads the holder data within an open session and writes the line
// "%s|%s|%s|%s|%s|%s|" (at most kHolderLineSize bytes) into info.
// On failure returns the negative code and leaves info untouched.
int32_t ReadHolderInfo(char* info);

}  // namespace cardapp
