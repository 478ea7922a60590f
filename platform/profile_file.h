// Reading profile (INI) files as the Windows profile functions do.
#pragma once

#include <cstdint>

namespace plat {

// GetPrivateProfileStringA's observable rules on both systems: a bare file name
// lives in the Windows directory, ".\" means the current directory, section and
// key names ignore case, values are trimmed, trailing blanks of the default are
// dropped, at most size - 1 characters are copied. Returns the count copied.
// Never writes the file and never allocates.
uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* fileName);

// Within one scope a file that was checked for changes is not checked again:
// the reads of one call (a port and its speed) see one version of the file
// for the price of one check, and an edit still shows at the next call.
// Scopes nest. One thread's scope is open at a time: one opened while another
// thread's is open does nothing. On Windows every read asks the system, and
// a scope does nothing.
class ProfileReadScope {
 public:
  ProfileReadScope();
  ~ProfileReadScope();
  ProfileReadScope(const ProfileReadScope&) = delete;
  ProfileReadScope& operator=(const ProfileReadScope&) = delete;

 private:
  bool joined_ = false;  // counted in the open scope (Linux)
};

// The folder that a bare profile file name refers to (GetWindowsDirectoryA on
// Windows; $WINDIR, else /etc, on Linux). Writes at most size - 1 characters.
uint32_t WindowsDirectory(char* out, uint32_t size);

}  // namespace plat
