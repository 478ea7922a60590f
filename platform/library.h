// Loading a shared library at run time and finding its entry points.
#pragma once

namespace plat {

using LibraryHandle = void*;

// Loads a library by file name or path. A null or empty name fails (on Linux
// dlopen would otherwise hand back the main program). Returns nullptr on failure.
LibraryHandle OpenLibrary(const char* name);
void* LookupSymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

}  // namespace plat
