#include "sockets.h"

namespace plat {

// Sockets need no start-up on Linux.
bool StartSockets() { return true; }

}  // namespace plat
