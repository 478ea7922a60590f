// Profile file names: ".\" and folders as Windows reads them, bare names in
// the Windows directory, the file name matched without regard to case by a
// getdents64 scan (no allocation: the driver reads its port at every open).
#include "profile_location.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "profile_file.h"

namespace plat {
namespace profile {
namespace {

// Appends n bytes and keeps dst zero-terminated. A piece that does not fit leaves dst and len as
// they were.
bool Append(char* dst, size_t cap, size_t& len, const char* src, size_t n) {
  // Equality fails too, since the zero byte needs a place: cap 4096 holds 4095 characters.
  if (len + n >= cap) return false;
  std::memcpy(dst + len, src, n);
  len += n;
  dst[len] = '\0';
  return true;
}

}  // namespace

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
    // WindowsDirectory returns 0 when the folder does not fit, which becomes this function's
    // false.
    uint32_t n = WindowsDirectory(dir, kPathMax);
    return n > 0;
  }
  *base = lastSep + 1;
  // For "/name" the loop below would copy nothing and leave dir empty, so the root is written out.
  if (lastSep == name) return Append(dir, kPathMax, dirLen, "/", 1);
  // Copies up to the last separator, turning backslashes round: "conf\card\a.ini" gives dir
  // "conf/card" and base "a.ini".
  for (const char* p = name; p < lastSep; ++p) {
    char c = (*p == '\\') ? '/' : *p;
    if (!Append(dir, kPathMax, dirLen, &c, 1)) return false;
  }
  return true;
}

// Tries the name as given first, so an exact match wins over entries differing in case and usually
// spares the folder scan.
int OpenCaseInsensitive(const char* dir, const char* base, bool* exact) {
  if (exact != nullptr) *exact = false;
  // An empty base would open the folder itself, and one with a slash would name something outside
  // this folder's own entries.
  if (base[0] == '\0' || std::strchr(base, '/') != nullptr) return -1;
  char path[kPathMax];
  size_t len = 0;
  path[0] = '\0';
  if (!Append(path, sizeof path, len, dir, std::strlen(dir)) || !Append(path, sizeof path, len, "/", 1) ||
      !Append(path, sizeof path, len, base, std::strlen(base)))
    return -1;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (exact != nullptr) *exact = true;
    return fd;
  }

  int dirFd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  // Aligned because the records, with their 64-bit fields, are read in place.
  alignas(8) char entries[4096];
  int found = -1;
  for (;;) {
    long n = syscall(SYS_getdents64, dirFd, entries, sizeof entries);
    // Zero is the end of the folder, negative an error; both leave found at -1.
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
      // If this open fails, found stays -1 and the scan goes on to the next matching entry.
      if (strcasecmp(e->name, base) == 0) found = openat(dirFd, e->name, O_RDONLY | O_CLOEXEC);
      // Records vary in length with their names, so each one's reclen leads to the next.
      off += e->reclen;
    }
    if (found >= 0) break;
  }
  close(dirFd);
  return found;
}

}  // namespace profile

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

}  // namespace plat
