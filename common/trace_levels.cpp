/*
 * Reads a trace level given either as one number or as names separated by commas, whose masks are
 * joined. The caller's mask is written only on success.
 */
#include "trace_levels.h"

#include <cstdlib>
#include <cstring>

namespace common::trace {
namespace {

bool NameMask(const char* name, size_t length, uint32_t* mask) {
  struct Level {
    const char* name;
    uint32_t mask;
  };
  static constexpr Level kLevels[] = {{"calls", kCalls}, {"apdus", kApdus}, {"device", kDevice}, {"all", kAll}};
  for (const Level& level : kLevels) {
    // The name may end at a comma rather than a zero byte, so the lengths must agree first; this
    // also refuses "call" for "calls".
    if (std::strlen(level.name) == length && std::strncmp(level.name, name, length) == 0) {
      *mask = level.mask;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseLevels(const char* text, uint32_t* mask) {
  if (text == nullptr || *text == '\0') return false;
  if (*text >= '0' && *text <= '9') {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (*end != '\0' || value > kAll) return false;
    *mask = static_cast<uint32_t>(value);
    return true;
  }
  uint32_t result = 0;
  const char* start = text;
  for (;;) {
    const char* comma = std::strchr(start, ',');
    const size_t length = comma != nullptr ? static_cast<size_t>(comma - start) : std::strlen(start);
    uint32_t one = 0;
    // One unknown or empty name refuses the whole text, as in "calls,".
    if (!NameMask(start, length, &one)) return false;
    result |= one;
    if (comma == nullptr) break;
    start = comma + 1;
  }
  *mask = result;
  return true;
}

}  // namespace common::trace
