#include "card_library.h"

namespace cardread {
const char* CardLibraryFileName() { return "libcardapp.so"; }
}  // namespace cardread
