// Start-up of the system's socket layer.
#pragma once

namespace plat {

// Windows Sockets 1.1 start-up; true when version 1.1 was granted.
bool StartSockets();

}  // namespace plat
