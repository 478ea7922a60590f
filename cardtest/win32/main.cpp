// The test window on Windows: a GUI program that imports the card library by
// name, so it does not start when the library cannot be loaded.
#include <windows.h>

#include "win32_form_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  cardtest::Win32FormWindow window(cardtest::ImportedCardCalls());
  if (!window.Create(instance)) {
    MessageBoxA(nullptr, "cannot create the window", "cardtest", MB_OK | MB_ICONERROR);
    return 1;
  }
  return window.Run(showCommand);
}
