// The card library's keys read as the card library reads them at load, for
// the library itself and for the programs that tell what it will do
// (cardread's messages and diagnosis).
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_file.h"

namespace common {

constexpr size_t kCardLibraryValueSize = 50;  // a value keeps at most 49 characters

// Reads dllname from the copy of the configuration file that names it (the
// current directory's first), and returns that copy for the later keys.
ConfigCopy ReadDriverName(char (&name)[kCardLibraryValueSize]);

// The slot number that psamid or sipsamid gives (atoi of the value; 0 when
// missing), from the copy chosen by ReadDriverName.
int32_t ReadPsamSlot(const char* key, ConfigCopy copy);

}  // namespace common
