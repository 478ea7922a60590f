#include "profile_text.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

namespace plat::profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char* Trim(char* s) {
  while (IsBlank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && IsBlank(s[n - 1])) s[--n] = '\0';
  return s;
}

}  // namespace

bool LineReader::Next(char* line) {
  size_t len = 0;
  bool any = false;
  for (;;) {
    if (pos_ == end_) {
      // Without a descriptor the whole text was there from the start, so reaching end_ is the end.
      ssize_t n = fd_ < 0 ? 0 : read(fd_, chunk_, sizeof chunk_);
      if (n <= 0) {
        line[len] = '\0';
        return any;
      }
      pos_ = 0;
      end_ = static_cast<size_t>(n);
    }
    // Lets a last line without a line end still be returned, while nothing after the final one
    // counts as a line.
    any = true;
    char c = data_[pos_++];
    if (c == '\n') break;
    if (len < kLineMax - 1) line[len++] = c;
  }
  line[len] = '\0';
  return true;
}

bool FindValue(LineReader& reader, const char* section, const char* key, char* value) {
  char line[kLineMax];
  bool inSection = false;
  while (reader.Next(line)) {
    char* s = Trim(line);
    if (*s == '\0' || *s == ';') continue;
    if (*s == '[') {
      char* close = std::strrchr(s, ']');
      if (close == nullptr) continue;
      *close = '\0';
      // Blanks inside the brackets are no part of the name, as on Windows.
      inSection = strcasecmp(Trim(s + 1), section) == 0;
      continue;
    }
    if (!inSection) continue;
    char* eq = std::strchr(s, '=');
    if (eq == nullptr) continue;
    *eq = '\0';
    if (strcasecmp(Trim(s), key) != 0) continue;
    char* v = Trim(eq + 1);
    size_t n = std::strlen(v);
    // A value wholly enclosed in matching quotes loses them.
    if (n > 1 && (v[0] == '"' || v[0] == '\'') && v[n - 1] == v[0]) {
      v[n - 1] = '\0';
      ++v;
    }
    std::memmove(value, v, std::strlen(v) + 1);
    return true;
  }
  return false;
}

}  // namespace plat::profile
