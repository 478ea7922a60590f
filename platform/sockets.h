// Start-up of the system's socket layer, and how a listening socket holds its
// address.
#pragma once

#include <cstdint>

namespace plat {

// Windows Sockets 1.1 start-up; true when version 1.1 was granted.
bool StartSockets();

// Called on a listening socket before it is bound (the socket's native handle).
// Linux: SO_REUSEADDR, so that a restarted service takes its port again at once
// past the closed connections that still hold it. Windows: SO_EXCLUSIVEADDRUSE,
// so that no other program can bind the same port with SO_REUSEADDR and take
// requests meant for this one (Windows lets a restarted service bind past
// closed connections without an option). False when the option was refused.
bool HoldListeningAddress(std::uintptr_t socket);

}  // namespace plat
