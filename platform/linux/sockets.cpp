#include "sockets.h"

#include <sys/socket.h>

namespace plat {

// Sockets need no start-up on Linux.
bool StartSockets() { return true; }

bool HoldListeningAddress(std::uintptr_t socket) {
  const int on = 1;
  return setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

}  // namespace plat
