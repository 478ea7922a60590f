/*
 * Gathers the digits in a 64-bit value held at the 32-bit limit of its sign; null gives 0.
 */
#include "decimal.h"

#include <cstdint>

namespace common {

int32_t ParseDecimal32(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int64_t value = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping at each digit keeps the next multiplication within 64 bits: 99999999999 ends as
    // 2147483647.
    if (value >= limit) {
      value = limit;
      // Keep consuming digits; the result is already saturated.
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace common
