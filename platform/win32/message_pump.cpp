/*
 * Empties the calling thread's queue without waiting for new messages.
 */
#include <windows.h>

#include "message_pump.h"

namespace plat {

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace plat
