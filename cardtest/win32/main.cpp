// The test window on Windows: a GUI program that imports the card library by
// name, so it does not start when the library cannot be loaded.
#include <windows.h>

#include <cstdio>

#include "imported_card_calls.h"
#include "win32_form_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  cardtest::Win32FormWindow window(cardtest::ImportedCardCalls());
  if (!window.Create(instance)) {
    // Where there is no display (Wine without an X server) the box cannot
    // show either; the line on the error stream says why the program ended.
    constexpr char kNoWindow[] = "cardtest: the window cannot be created (is there a display?)";
    std::fprintf(stderr, "%s\n", kNoWindow);
    MessageBoxA(nullptr, kNoWindow, "cardtest", MB_OK | MB_ICONERROR);
    return 1;
  }
  return window.Run(showCommand);
}
