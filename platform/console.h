// Writing UTF-8 text to the standard output or error stream of a console
// program, so that Chinese texts show correctly on either system.
#pragma once

#include <string_view>

namespace plat {

enum class Stream { Output, Error };

// Writes the UTF-8 text unchanged when the stream goes to a file or a pipe
// (what scripts read) or to a Linux terminal; a Windows console receives it
// as wide characters, whatever its code page.
void WriteText(Stream stream, std::string_view utf8);

// Whether the standard input is a console (a terminal on Linux) that a
// person could press a key in, not a file, a pipe or nothing.
bool InputIsConsole();

}  // namespace plat
