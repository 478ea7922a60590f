#include "console.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace plat {

void WriteText(Stream stream, std::string_view utf8) {
  std::FILE* file = stream == Stream::Output ? stdout : stderr;
  std::fflush(file);
  HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // A console shows wide characters whatever its code page; bytes would be
  // read in that code page (often 936, not UTF-8).
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) && !utf8.empty()) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (count > 0) {
      std::wstring wide(static_cast<size_t>(count), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
      DWORD written = 0;
      if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), file);
  std::fflush(file);
}

bool InputIsConsole() {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace plat
