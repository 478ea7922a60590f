// The only interface through which the libraries reach the operating system.
// Everything that differs between Windows and Linux lives behind it.
#pragma once

#include <cstdint>

#include "callconv.h"

namespace plat {

// ---- Shared libraries -------------------------------------------------------
using LibraryHandle = void*;

// Loads a library by file name or path. A null or empty name fails (on Linux
// dlopen would otherwise hand back the main program). Returns nullptr on failure.
LibraryHandle OpenLibrary(const char* name);
void* LookupSymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

// ---- Profile (INI) files ----------------------------------------------------
// GetPrivateProfileStringA's observable rules on both systems: a bare file name
// lives in the Windows directory, ".\" means the current directory, section and
// key names ignore case, values are trimmed, trailing blanks of the default are
// dropped, at most size - 1 characters are copied. Returns the count copied.
// Never writes the file and never allocates.
uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* fileName);

// The folder that a bare profile file name refers to (GetWindowsDirectoryA on
// Windows; $WINDIR, else /etc, on Linux). Writes at most size - 1 characters.
uint32_t WindowsDirectory(char* out, uint32_t size);

// ---- Process services -------------------------------------------------------
// Removes, translates and dispatches every message waiting in the calling
// thread's queue, quit requests included.
void PumpMessages();

// Windows Sockets 1.1 start-up; true when version 1.1 was granted.
bool StartSockets();

// A modal message box with an OK button; the text is GBK.
void ShowMessageBox(const char* gbkText);

// ---- Load-time initialisation -----------------------------------------------
// Outcome of the library's ModuleAttach() run at load. On Windows a failure
// refuses the load, so a loaded library always sees true; on Linux a library
// cannot refuse to load, and its exports consult this instead.
bool ModuleAttachSucceeded();

}  // namespace plat

// Defined by each library that links the platform's load-time entry; runs once
// when the library is loaded into a process. Returning false fails the load.
bool ModuleAttach();
