#include "card_library.h"

namespace cardd {
const char* CardLibraryFileName() { return "libcardapp.so"; }
}  // namespace cardd
