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

// The folder that a bare profile file name refers to (GetWindowsDirectoryA on
// Windows; $WINDIR, else /etc, on Linux). Writes at most size - 1 characters.
uint32_t WindowsDirectory(char* out, uint32_t size);

}  // namespace plat
