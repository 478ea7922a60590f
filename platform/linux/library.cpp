#include <dlfcn.h>

#include "platform.h"

namespace plat {

LibraryHandle OpenLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* LookupSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace plat
