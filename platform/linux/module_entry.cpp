#include "module_entry.h"

namespace {
bool g_attachSucceeded = false;

// A shared object cannot refuse to load on Linux; the outcome is kept so that
// the library's exports can report a failed initialisation instead.
__attribute__((constructor)) void OnLibraryLoad() { g_attachSucceeded = ModuleAttach(); }
}  // namespace

namespace plat {
bool ModuleAttachSucceeded() { return g_attachSucceeded; }
bool ProcessEnding() { return false; }
}  // namespace plat
