/*
 * Trims both ends, takes at most one sign, then builds the number digit by digit; the caller's
 * code is written only once the whole text has passed.
 */
#include "result_code_text.h"

#include <limits>

namespace cardtest {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

bool ParseResultCode(std::string_view text, int32_t* code) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;

  // Accumulated as a magnitude; the negative side holds one more value.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text is:
    // 2147483648 is refused unsigned but accepted after a minus sign.
    if (magnitude > limit) return false;
  }
  *code = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace cardtest
