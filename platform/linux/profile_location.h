// Where a profile file named as the Windows profile functions take it lives
// on Linux, and opening it with its name matched without regard to case.
#pragma once

#include <cstddef>

namespace plat::profile {

constexpr size_t kPathMax = 4096;

// Splits the profile name into the folder to search (dir, kPathMax bytes) and
// the bare file name: ".\name" is the current folder, a name with a folder is
// taken as it stands, a bare name lives in the Windows directory. False when
// the folder does not fit.
bool SplitLocation(const char* fileName, char* dir, const char** base);

// Opens dir/base read-only, matching base without regard to case as Windows
// does; *exact (when given) tells whether the name as given was found.
// Returns the descriptor, or -1.
int OpenCaseInsensitive(const char* dir, const char* base, bool* exact = nullptr);

}  // namespace plat::profile
