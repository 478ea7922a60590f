#include "console.h"

#include <unistd.h>

#include <cstdio>

namespace plat {

void WriteText(Stream stream, std::string_view utf8) {
  std::FILE* file = stream == Stream::Output ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), file);
  std::fflush(file);
}

bool InputIsConsole() { return isatty(STDIN_FILENO) == 1; }

}  // namespace plat
