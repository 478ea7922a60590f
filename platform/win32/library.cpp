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

uint32_t LoadedLibraryPath(const char* name, char* out, uint32_t size) {
  if (name == nullptr || name[0] == '\0' || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  return LibraryPath(GetModuleHandleA(name), out, size);
}

uint32_t LibraryPath(LibraryHandle library, char* out, uint32_t size) {
  if (library == nullptr || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  DWORD n = GetModuleFileNameA(static_cast<HMODULE>(library), out, size);
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

}  // namespace plat
