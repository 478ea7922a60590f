// The little that the device stand-in needs to know about files and folders,
// without allocating: where a relative name starts, and whether a file changed.
#pragma once

#include <cstdint>

namespace plat {

// True for a name that does not depend on the current directory ("/x" on
// Linux; "C:\x", "\\server\x" or "\x" on Windows).
bool IsAbsolutePath(const char* path);

// The current directory, at most size - 1 characters and a zero byte; 0 when
// it cannot be told or does not fit.
uint32_t CurrentDirectory(char* out, uint32_t size);

// A value that changes when the file is rewritten (modification time and size).
// False when the file does not exist.
bool FileStamp(const char* path, uint64_t* stamp);

}  // namespace plat
