#include "library_state.h"

namespace cardapp {

LibraryState g_state = {};

}  // namespace cardapp
