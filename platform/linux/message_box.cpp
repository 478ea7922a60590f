#include <cstdio>

#include "message_box.h"

namespace plat {

// No window toolkit is assumed on Linux; the text goes to standard error.
void ShowMessageBox(const char* gbkText) {
  if (gbkText != nullptr) std::fprintf(stderr, "%s\n", gbkText);
}

}  // namespace plat
