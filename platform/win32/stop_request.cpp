#include "stop_request.h"

#include <windows.h>

namespace plat {
namespace {

HANDLE g_stopRequested = nullptr;  // a manual-reset event

// Runs on a thread of its own that the system starts for the request.
BOOL WINAPI OnConsoleControl(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      SetEvent(g_stopRequested);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void CatchStopRequests() {
  if (g_stopRequested == nullptr) g_stopRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool WaitForStopRequest(std::chrono::milliseconds time) {
  if (g_stopRequested == nullptr) {
    Sleep(static_cast<DWORD>(time.count()));
    return false;
  }
  return WaitForSingleObject(g_stopRequested, static_cast<DWORD>(time.count())) == WAIT_OBJECT_0;
}

void RequestStop() {
  if (g_stopRequested != nullptr) SetEvent(g_stopRequested);
}

}  // namespace plat
