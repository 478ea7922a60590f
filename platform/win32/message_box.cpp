#include <windows.h>

#include "platform.h"

namespace plat {

void ShowMessageBox(const char* gbkText) { MessageBoxA(nullptr, gbkText, nullptr, MB_OK); }

}  // namespace plat
