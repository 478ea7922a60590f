// Reading the holder's six fields from either application of the card.
#pragma once

#include <cstdint>

#include "cardapp.h"

namespace cardapp {

// Reads the holder data within an open session and writes the line
// "%s|%s|%s|%s|%s|%s|" (at most CARD_HOLDER_INFO_SIZE bytes) into info.
// On failure returns the negative code and leaves info untouched.
int32_t ReadHolderInfo(char* info);

}  // namespace cardapp
