// Profile-file reading with the observable rules of GetPrivateProfileStringA.
// Runs on card-reading paths (the driver reads its port at every open), so it
// never allocates: the name is resolved by profile_location, the text read by
// the INI rules of profile_text, from a kept copy when kept_profile_files has
// one, else from the file on disk through a fixed buffer.
#include <unistd.h>

#include <cstring>

#include "kept_profile_files.h"
#include "profile_file.h"
#include "profile_location.h"
#include "profile_text.h"

namespace plat {
namespace {

// Looks the key up: in the kept copy of the file when there is one, otherwise
// in the file on disk. False when the file or the key is missing.
bool LookUp(const char* dir, const char* base, const char* section, const char* key, char* value) {
  switch (profile::LookUpKept(dir, base, section, key, value)) {
    case profile::KeptLookUp::Found: return true;
    case profile::KeptLookUp::Missing: return false;
    case profile::KeptLookUp::NotKept: break;
  }
  int fd = profile::OpenCaseInsensitive(dir, base);
  if (fd < 0) return false;
  profile::LineReader reader(fd);
  bool found = profile::FindValue(reader, section, key, value);
  close(fd);
  return found;
}

uint32_t CopyOut(const char* text, size_t length, char* out, uint32_t size) {
  size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* fileName) {
  if (out == nullptr || size == 0) return 0;
  if (section != nullptr && key != nullptr && fileName != nullptr) {
    char dir[profile::kPathMax];
    const char* base = nullptr;
    if (profile::SplitLocation(fileName, dir, &base)) {
      char value[profile::kLineMax];
      if (LookUp(dir, base, section, key, value)) return CopyOut(value, std::strlen(value), out, size);
    }
  }
  // The default loses its trailing blanks, so a default of " " reads as empty.
  const char* def = defaultValue != nullptr ? defaultValue : "";
  size_t n = std::strlen(def);
  while (n > 0 && def[n - 1] == ' ') --n;
  return CopyOut(def, n, out, size);
}

}  // namespace plat
