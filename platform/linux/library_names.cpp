#include "library_names.h"

namespace plat {

// The run-time name that the library's SONAME gives: the installed package
// ships it, the unversioned name being only a link-time alias.
const char* CardLibraryFileName() { return "libcardapp.so.1"; }
const char* DriverFileName() { return "libreaderdrv.so"; }
const char* ReaderDeviceLibraryFileName() { return "libmt_32.so"; }
const char* ScannerDeviceLibraryFileName() { return "libmthy_32.so"; }

}  // namespace plat
