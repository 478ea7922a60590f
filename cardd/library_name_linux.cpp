#include "card_library.h"

namespace cardd {
// The run-time name that the library's SONAME gives: the installed package
// ships it (the unversioned name is only a link-time alias), found beside the
// service in the build folder, else through the RUNPATH.
const char* CardLibraryFileName() { return "libcardapp.so.1"; }
}  // namespace cardd
