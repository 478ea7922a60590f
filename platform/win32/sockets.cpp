#include <winsock2.h>
#include <windows.h>

#include "sockets.h"

namespace plat {

bool StartSockets() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  return data.wVersion == MAKEWORD(1, 1);
}

bool HoldListeningAddress(std::uintptr_t socket) {
  const BOOL on = TRUE;
  return setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                    sizeof on) == 0;
}

}  // namespace plat
