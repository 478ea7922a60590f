// The card library's three configuration keys, read once at load.
#pragma once

#include <cstddef>

#include "card_library_settings.h"

namespace cardapp {

constexpr size_t kConfigValueSize = common::kCardLibraryValueSize;

// Reads dllname from the copy of the configuration file that names it (the
// current directory's first), and returns that copy for the later keys.
common::ConfigCopy ReadDriverName(char (&name)[kConfigValueSize]);

// Reads psamid and sipsamid into the slot numbers, from the copy chosen above.
void ReadPsamSlots(common::ConfigCopy copy);

}  // namespace cardapp
