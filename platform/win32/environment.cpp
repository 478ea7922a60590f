#include "environment.h"

#include <windows.h>

namespace plat {

// The process environment block, not a C runtime's copy of it, so that every
// module of the process sees the same values.
uint32_t EnvironmentValue(const char* name, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  if (name == nullptr) return 0;
  DWORD n = GetEnvironmentVariableA(name, out, size);
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

bool SetEnvironmentValue(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

}  // namespace plat
