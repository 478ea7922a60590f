/*
 * Reads and sets variables through the C library; a failed read leaves a usable buffer holding an
 * empty string.
 */
#include "environment.h"

#include <cstdlib>
#include <cstring>

namespace plat {

uint32_t EnvironmentValue(const char* name, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  if (value == nullptr) return 0;
  size_t n = std::strlen(value);
  // Equal is too long as well: 8 characters need size 9.
  if (n >= size) return 0;
  std::memcpy(out, value, n + 1);
  return static_cast<uint32_t>(n);
}

bool SetEnvironmentValue(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

}  // namespace plat
