#include <cstdio>

#include "platform.h"

namespace plat {

// A Linux process has no thread message queue for the libraries to drain.
void PumpMessages() {}

// Sockets need no start-up on Linux.
bool StartSockets() { return true; }

void ShowMessageBox(const char* gbkText) {
  if (gbkText != nullptr) std::fprintf(stderr, "%s\n", gbkText);
}

}  // namespace plat
