/*
 * Implements the message, socket and message box services of platform.h directly on the Windows
 * API; the pump returns once the queue is empty.
 */
#include <winsock2.h>
#include <windows.h>

#include "platform.h"

namespace plat {

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool StartSockets() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  return data.wVersion == MAKEWORD(1, 1);
}

void ShowMessageBox(const char* gbkText) { MessageBoxA(nullptr, gbkText, nullptr, MB_OK); }

}  // namespace plat
