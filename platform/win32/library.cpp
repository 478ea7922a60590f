/*
 * Wraps the system's library loader with null checks; loads are counted per process, so each
 * successful OpenLibrary needs its own CloseLibrary before the library can go.
 */
#include <windows.h>

#include "library.h"

namespace plat {

LibraryHandle OpenLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return reinterpret_cast<LibraryHandle>(LoadLibraryA(name));
}

void* LookupSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace plat
