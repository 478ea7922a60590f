// The INI rules of the Windows profile functions: sections and keys compared
// without regard to case and to the blanks around them, ';' comments, values
// trimmed of blanks and of one pair of enclosing quotes.
#pragma once

#include <cstddef>

namespace plat::profile {

// The longest line read; a longer one keeps its first kLineMax - 1 bytes.
constexpr size_t kLineMax = 1024;

// Reads a profile line by line, from a descriptor through a fixed buffer, or
// from a whole file already in memory.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), data_(chunk_) {}
  LineReader(const char* text, size_t length) : fd_(-1), data_(text), end_(length) {}
  // Next line without its line end (line: kLineMax bytes); false at the end.
  bool Next(char* line);

 private:
  int fd_;
  const char* data_;
  char chunk_[4096];
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Finds key in section; copies the trimmed value into value (kLineMax bytes).
bool FindValue(LineReader& reader, const char* section, const char* key, char* value);

}  // namespace plat::profile
