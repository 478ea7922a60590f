/*
 * Windows file names, used to load the library and in hints.
 */
#include "card_library.h"

namespace cardread {
const char* CardLibraryFileName() { return "cardapp.dll"; }
const char* DriverFileName() { return "readerdrv.dll"; }
}  // namespace cardread
