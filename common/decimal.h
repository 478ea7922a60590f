// Decimal text to a signed 32-bit number, as the C library's atoi reads the
// configuration: leading blanks skipped, optional sign, digits up to the first
// other character, 0 without digits. Out-of-range values saturate (as the
// Windows runtime's atoi does) instead of being undefined.
#pragma once

#include <cstdint>

namespace common {

int32_t ParseDecimal32(const char* text);

}  // namespace common
