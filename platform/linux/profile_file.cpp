// Profile-file reading with the observable rules of GetPrivateProfileStringA.
// Runs on card-reading paths (the driver reads its port at every open), so it
// uses only the stack: raw open/read and a getdents64 directory scan.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "profile_file.h"

namespace plat {
namespace {

constexpr size_t kPathMax = 4096;
constexpr size_t kLineMax = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool Append(char* dst, size_t cap, size_t& len, const char* src, size_t n) {
  if (len + n >= cap) return false;
  std::memcpy(dst + len, src, n);
  len += n;
  dst[len] = '\0';
  return true;
}

// Splits the profile name into the folder to search and the bare file name:
// ".\name" is the current folder, a name with a folder is taken as it stands,
// a bare name lives in the Windows directory.
bool SplitLocation(const char* fileName, char* dir, const char** base) {
  size_t dirLen = 0;
  dir[0] = '\0';
  const char* name = fileName;
  if ((name[0] == '.') && (name[1] == '\\' || name[1] == '/')) {
    *base = name + 2;
    return Append(dir, kPathMax, dirLen, ".", 1);
  }
  const char* lastSep = nullptr;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') lastSep = p;
  if (lastSep == nullptr) {
    *base = name;
    uint32_t n = WindowsDirectory(dir, kPathMax);
    return n > 0;
  }
  *base = lastSep + 1;
  if (lastSep == name) return Append(dir, kPathMax, dirLen, "/", 1);
  for (const char* p = name; p < lastSep; ++p) {
    char c = (*p == '\\') ? '/' : *p;
    if (!Append(dir, kPathMax, dirLen, &c, 1)) return false;
  }
  return true;
}

// Opens dir/base, matching base without regard to case as Windows does.
int OpenCaseInsensitive(const char* dir, const char* base) {
  if (base[0] == '\0' || std::strchr(base, '/') != nullptr) return -1;
  char path[kPathMax];
  size_t len = 0;
  path[0] = '\0';
  if (!Append(path, sizeof path, len, dir, std::strlen(dir)) || !Append(path, sizeof path, len, "/", 1) ||
      !Append(path, sizeof path, len, base, std::strlen(base)))
    return -1;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;

  int dirFd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  alignas(8) char entries[4096];
  int found = -1;
  for (;;) {
    long n = syscall(SYS_getdents64, dirFd, entries, sizeof entries);
    if (n <= 0) break;
    for (long off = 0; off < n && found < 0;) {
      struct Entry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const Entry* e = reinterpret_cast<const Entry*>(entries + off);
      if (strcasecmp(e->name, base) == 0) found = openat(dirFd, e->name, O_RDONLY | O_CLOEXEC);
      off += e->reclen;
    }
    if (found >= 0) break;
  }
  close(dirFd);
  return found;
}

// Reads a profile line by line from a descriptor into a fixed buffer.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // Next line without its line end; over-long lines keep their first kLineMax - 1 bytes.
  bool Next(char* line) {
    size_t len = 0;
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        ssize_t n = read(fd_, chunk_, sizeof chunk_);
        if (n <= 0) {
          line[len] = '\0';
          return any;
        }
        pos_ = 0;
        end_ = static_cast<size_t>(n);
      }
      any = true;
      char c = chunk_[pos_++];
      if (c == '\n') break;
      if (len < kLineMax - 1) line[len++] = c;
    }
    line[len] = '\0';
    return true;
  }

 private:
  int fd_;
  char chunk_[4096];
  size_t pos_ = 0;
  size_t end_ = 0;
};

char* Trim(char* s) {
  while (IsBlank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && IsBlank(s[n - 1])) s[--n] = '\0';
  return s;
}

// Finds key in section; copies the trimmed value into value (kLineMax bytes).
bool FindValue(int fd, const char* section, const char* key, char* value) {
  LineReader reader(fd);
  char line[kLineMax];
  bool inSection = false;
  while (reader.Next(line)) {
    char* s = Trim(line);
    if (*s == '\0' || *s == ';') continue;
    if (*s == '[') {
      char* close = std::strrchr(s, ']');
      if (close == nullptr) continue;
      *close = '\0';
      inSection = strcasecmp(s + 1, section) == 0;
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

uint32_t CopyOut(const char* text, size_t length, char* out, uint32_t size) {
  size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t WindowsDirectory(char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  const char* dir = std::getenv("WINDIR");
  if (dir == nullptr || dir[0] == '\0') dir = "/etc";
  size_t n = std::strlen(dir);
  if (n >= size) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, dir, n + 1);
  return static_cast<uint32_t>(n);
}

uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* fileName) {
  if (out == nullptr || size == 0) return 0;
  if (section != nullptr && key != nullptr && fileName != nullptr) {
    char dir[kPathMax];
    const char* base = nullptr;
    if (SplitLocation(fileName, dir, &base)) {
      int fd = OpenCaseInsensitive(dir, base);
      if (fd >= 0) {
        char value[kLineMax];
        bool found = FindValue(fd, section, key, value);
        close(fd);
        if (found) return CopyOut(value, std::strlen(value), out, size);
      }
    }
  }
  // The default loses its trailing blanks, so a default of " " reads as empty.
  const char* def = defaultValue != nullptr ? defaultValue : "";
  size_t n = std::strlen(def);
  while (n > 0 && def[n - 1] == ' ') --n;
  return CopyOut(def, n, out, size);
}

}  // namespace plat
