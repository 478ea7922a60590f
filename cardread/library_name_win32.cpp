#include "card_library.h"

namespace cardread {
const char* CardLibraryFileName() { return "cardapp.dll"; }
}  // namespace cardread
