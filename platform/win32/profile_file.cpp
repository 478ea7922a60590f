#include <windows.h>

#include <cstring>

#include "profile_file.h"

namespace plat {

uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* fileName) {
  if (out == nullptr || size == 0) return 0;
  // Windows drops the trailing blanks of a default; Wine 8 returns a default of
  // one blank as one blank. Dropping them here gives Windows' answer on both.
  char trimmedDefault[256] = {};
  if (defaultValue != nullptr) {
    size_t n = std::strlen(defaultValue);
    if (n >= sizeof trimmedDefault) n = sizeof trimmedDefault - 1;
    while (n > 0 && defaultValue[n - 1] == ' ') --n;
    std::memcpy(trimmedDefault, defaultValue, n);
  }
  return GetPrivateProfileStringA(section, key, trimmedDefault, out, size, fileName);
}

ProfileReadScope::ProfileReadScope() = default;
ProfileReadScope::~ProfileReadScope() = default;

uint32_t WindowsDirectory(char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  UINT n = GetWindowsDirectoryA(out, size);
  if (n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

}  // namespace plat
