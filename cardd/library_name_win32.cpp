/*
 * Gives the Windows file name of the card library.
 */
#include "card_library.h"

namespace cardd {
const char* CardLibraryFileName() { return "cardapp.dll"; }
}  // namespace cardd
