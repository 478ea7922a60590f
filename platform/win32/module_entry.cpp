#include <windows.h>

#include "module_entry.h"

namespace {
bool g_attachSucceeded = false;
bool g_processEnding = false;
}

// Returning FALSE for process attach makes Windows refuse to load the library.
// A detach with a non-null reserved argument is the process's end; it comes
// before the C++ run time destroys the library's static objects.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_attachSucceeded = ModuleAttach();
    return g_attachSucceeded ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) g_processEnding = true;
  return TRUE;
}

namespace plat {
bool ModuleAttachSucceeded() { return g_attachSucceeded; }
bool ProcessEnding() { return g_processEnding; }
}  // namespace plat
