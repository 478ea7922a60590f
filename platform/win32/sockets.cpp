/*
 * Requests Winsock 1.1 and checks which version was actually granted.
 */
#include <winsock2.h>
#include <windows.h>

#include "sockets.h"

namespace plat {

bool StartSockets() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  return data.wVersion == MAKEWORD(1, 1);
}

}  // namespace plat
