#include <windows.h>

#include "module_entry.h"

namespace {
bool g_attachSucceeded = false;
}

// Returning FALSE for process attach makes Windows refuse to load the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_attachSucceeded = ModuleAttach();
    return g_attachSucceeded ? TRUE : FALSE;
  }
  return TRUE;
}

namespace plat {
bool ModuleAttachSucceeded() { return g_attachSucceeded; }
}  // namespace plat
