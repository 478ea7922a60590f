// The card library's three configuration keys, read once at load.
#pragma once

#include <cstddef>

namespace cardapp {

constexpr size_t kConfigValueSize = 50;  // a value keeps at most 49 characters

// Reads dllname: from ".\CardReader_QK.INI" first, and from the copy in the
// Windows directory when that gives an empty value. Returns true when the
// Windows-directory copy is the one in use for the later keys.
bool ReadDriverName(char (&name)[kConfigValueSize]);

// Reads psamid and sipsamid into the slot numbers, from the copy chosen above.
void ReadPsamSlots(bool windowsDirectoryCopy);

}  // namespace cardapp
