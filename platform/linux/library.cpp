#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "library.h"

namespace plat {
namespace {

// Folder of the library (or program) that this copy of the platform layer is
// linked into, with its trailing '/'. Empty when it cannot be told.
size_t OwnFolder(char (&out)[PATH_MAX]) {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return 0;
  const char* file = info.dli_fname;
  // The main program may be named as it was started, relative to a directory
  // that is no longer current; the kernel knows its real path.
  char program[PATH_MAX];
  if (file[0] != '/') {
    ssize_t len = readlink("/proc/self/exe", program, sizeof program - 1);
    if (len <= 0) return 0;
    program[len] = '\0';
    file = program;
  }
  const char* slash = std::strrchr(file, '/');
  if (slash == nullptr) return 0;
  size_t n = static_cast<size_t>(slash - file) + 1;
  if (n >= sizeof out) return 0;
  std::memcpy(out, file, n);
  out[n] = '\0';
  return n;
}

}  // namespace

LibraryHandle OpenLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // A bare name is looked for beside the library that loads it first. The
  // RUNPATH $ORIGIN says the same, but dlopen judges it by its caller, and an
  // interposed dlopen (sanitizer runtimes) hides the real caller.
  if (std::strchr(name, '/') == nullptr) {
    char path[PATH_MAX];
    size_t n = OwnFolder(path);
    size_t len = std::strlen(name);
    if (n > 0 && n + len < sizeof path) {
      std::memcpy(path + n, name, len + 1);
      if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
    }
  }
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* LookupSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

uint32_t LibraryPath(LibraryHandle library, char* out, uint32_t size) {
  if (library == nullptr || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return 0;
  const size_t n = std::strlen(map->l_name);
  if (n >= size) return 0;
  std::memcpy(out, map->l_name, n + 1);
  return static_cast<uint32_t>(n);
}

uint32_t LoadedLibraryPath(const char* name, char* out, uint32_t size) {
  if (name == nullptr || name[0] == '\0' || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return 0;
  const uint32_t n = LibraryPath(handle, out, size);
  dlclose(handle);
  return n;
}

}  // namespace plat
