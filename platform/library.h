// Loading a shared library at run time and finding its entry points.
#pragma once

#include <cstdint>

namespace plat {

using LibraryHandle = void*;

// Loads a library by file name or path. A null or empty name fails (on Linux
// dlopen would otherwise hand back the main program). Returns nullptr on failure.
LibraryHandle OpenLibrary(const char* name);
void* LookupSymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

// The full path of a loaded library. At most size - 1 characters and a zero
// byte; 0 when it cannot be told or does not fit.
uint32_t LibraryPath(LibraryHandle library, char* out, uint32_t size);

// The full path of the library of that file name when this process has it
// loaded already (it is not loaded for the asking). At most size - 1
// characters and a zero byte; 0 when it is not loaded or the path does not fit.
uint32_t LoadedLibraryPath(const char* name, char* out, uint32_t size);

}  // namespace plat
