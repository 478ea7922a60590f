/*
 * Shows the text through the ANSI call, without an owner window.
 */
#include <windows.h>

#include "message_box.h"

namespace plat {

void ShowMessageBox(const char* gbkText) { MessageBoxA(nullptr, gbkText, nullptr, MB_OK); }

}  // namespace plat
