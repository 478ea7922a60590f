#include "card_library.h"

namespace cardread {
// The run-time name that the library's SONAME gives, found through RUNPATH.
const char* CardLibraryFileName() { return "libcardapp.so.1"; }
const char* DriverFileName() { return "libreaderdrv.so"; }
}  // namespace cardread
