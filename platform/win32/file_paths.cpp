/*
 * Answers path questions through the ANSI file calls, reporting failure as 0 or false.
 */
#include "file_paths.h"

#include <windows.h>

namespace plat {

bool IsAbsolutePath(const char* path) {
  if (path == nullptr) return false;
  // A leading slash suffices without a drive, while "C:name" is relative to that drive's
  // directory.
  if (path[0] == '\\' || path[0] == '/') return true;
  bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

uint32_t CurrentDirectory(char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  DWORD n = GetCurrentDirectoryA(size, out);
  // When the buffer is too small, n is the size needed, not a count written.
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

bool FileStamp(const char* path, uint64_t* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA info = {};
  if (path == nullptr || !GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return false;
  uint64_t written =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  // Mixes the size into the high bits: a stamp is for comparing, not a time.
  uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  *stamp = written ^ (size << 40);
  return true;
}

}  // namespace plat
