#include "library_names.h"

namespace plat {

// The run-time name that the library's SONAME gives: the installed package
// ships it, the unversioned name being only a link-time alias.
const char* CardLibraryFileName() { return "libcardapp.so.1"; }
const char* DriverFileName() { return "libreaderdrv.so"; }

}  // namespace plat
