// Profile-file reading with the observable rules of GetPrivateProfileStringA.
// Runs on card-reading paths (the driver reads its port at every open), so it
// never allocates: raw open/read, a getdents64 directory scan, and a few
// files kept in fixed buffers. A kept file is used again only while its
// folder and the file itself are unchanged (device, inode, modification time
// and size, by two stat calls), so an edit still takes effect at the next read.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "profile_file.h"
#include "profile_value_memo.h"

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

// Opens dir/base, matching base without regard to case as Windows does;
// *exact tells whether the name as given was found.
int OpenCaseInsensitive(const char* dir, const char* base, bool* exact = nullptr) {
  if (exact != nullptr) *exact = false;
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

// Reads a profile line by line, from a descriptor through a fixed buffer, or
// from a whole file already in memory.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), data_(chunk_) {}
  LineReader(const char* text, size_t length) : fd_(-1), data_(text), end_(length) {}
  // Next line without its line end; over-long lines keep their first kLineMax - 1 bytes.
  bool Next(char* line) {
    size_t len = 0;
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        ssize_t n = fd_ < 0 ? 0 : read(fd_, chunk_, sizeof chunk_);
        if (n <= 0) {
          line[len] = '\0';
          return any;
        }
        pos_ = 0;
        end_ = static_cast<size_t>(n);
      }
      any = true;
      char c = data_[pos_++];
      if (c == '\n') break;
      if (len < kLineMax - 1) line[len++] = c;
    }
    line[len] = '\0';
    return true;
  }

 private:
  int fd_;
  const char* data_;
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

// ---- Files kept between reads -----------------------------------------------

// What tells a file or folder apart from its earlier self.
struct Identity {
  dev_t device;
  ino_t inode;
  timespec modified;
  off_t size;
};

bool Stat(const char* path, Identity* id) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *id = {st.st_dev, st.st_ino, st.st_mtim, st.st_size};
  return true;
}

bool Same(const Identity& a, const Identity& b) {
  return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.size == b.size;
}

// File systems stamp modification times with a coarse clock: a file changed
// within this long before it was read may change again under the same stamp,
// so it is not kept.
constexpr long kStampGranularityNs = 100 * 1000 * 1000;

bool SettledBefore(const timespec& modified, const timespec& readAt) {
  const long long modifiedNs = modified.tv_sec * 1000000000LL + modified.tv_nsec;
  const long long readNs = readAt.tv_sec * 1000000000LL + readAt.tv_nsec;
  return modifiedNs + kStampGranularityNs < readNs;
}

constexpr size_t kKeptFiles = 4;
constexpr size_t kKeptFileMax = 16 * 1024;  // larger files are read every time

struct KeptFile {
  bool used;
  char dir[kPathMax];      // the folder as resolved for the name
  char base[256];          // the name as asked for
  Identity folder;
  bool present;            // false: no such file while the folder is unchanged
  char path[kPathMax];     // the file found, its name's case as on disk
  bool exactName;          // found by the name as asked for
  uint64_t checkedInScope; // the read scope that last found it unchanged
  ProfileValueMemo answers; // of this version of the text
  Identity file;
  size_t length;
  char text[kKeptFileMax];
};

KeptFile g_kept[kKeptFiles];
size_t g_nextKept = 0;
std::mutex g_keptLock;

// The open read scope, under g_keptLock: one at a time, belonging to the
// thread that opened it (the driver's calls are serialised anyway); reads on
// any other thread check as if none were open. Each scope gets a number of
// its own, so that a file checked in one scope is not taken as checked in the
// next. Deliberately not thread_local: in a library loaded with dlopen that
// is dynamic TLS, and gcc 12's LeakSanitizer misreads a dynamic TLS block
// that starts 16 bytes into a page and crashes its leak check at exit.
struct OpenScope {
  pthread_t owner;
  int depth;  // 0: none open
  uint64_t number;
};
OpenScope g_scope{};
uint64_t g_lastScope = 0;

// The number of the scope open on the calling thread, 0 for none.
uint64_t CurrentScope() {
  return g_scope.depth > 0 && pthread_equal(g_scope.owner, pthread_self()) ? g_scope.number : 0;
}

KeptFile* FindKept(const char* dir, const char* base) {
  for (KeptFile& k : g_kept)
    if (k.used && std::strcmp(k.dir, dir) == 0 && std::strcmp(k.base, base) == 0) return &k;
  return nullptr;
}

// Whether the kept file and its folder are as they were when it was read.
// A file found by its exact name needs only its own stat call: no other
// entry of the folder can take its place while it is there, and replacing or
// removing it changes what the call sees. The folder is checked where its
// other entries matter: a name matched without regard to case, or no file.
bool Unchanged(const KeptFile& k, const char* dir) {
  Identity file;
  if (k.present && k.exactName) return Stat(k.path, &file) && Same(file, k.file);
  Identity folder;
  if (!Stat(dir, &folder) || !Same(folder, k.folder)) return false;
  return !k.present || (Stat(k.path, &file) && Same(file, k.file));
}

// The kept copy of dir/base when it is unchanged, or was found so earlier
// in the read scope that is open.
KeptFile* ValidKept(const char* dir, const char* base, uint64_t scope) {
  KeptFile* k = FindKept(dir, base);
  if (k == nullptr) return nullptr;
  if (scope != 0 && k->checkedInScope == scope) return k;
  if (!Unchanged(*k, dir)) return nullptr;
  k->checkedInScope = scope;
  return k;
}

// Reads dir/base whole and keeps it, when it is small and has settled.
// Returns the kept copy, or nullptr when the file is read from disk instead.
KeptFile* Keep(const char* dir, const char* base, uint64_t scope) {
  if (std::strlen(dir) >= kPathMax || std::strlen(base) >= sizeof KeptFile::base) return nullptr;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  Identity folder;
  if (!Stat(dir, &folder) || !SettledBefore(folder.modified, now)) return nullptr;
  KeptFile* k = FindKept(dir, base);
  if (k == nullptr) {
    k = &g_kept[g_nextKept];
    g_nextKept = (g_nextKept + 1) % kKeptFiles;
  }
  k->used = false;
  k->answers.Clear();
  bool exact = false;
  int fd = OpenCaseInsensitive(dir, base, &exact);
  if (fd < 0) {
    std::strcpy(k->dir, dir);
    std::strcpy(k->base, base);
    k->folder = folder;
    k->present = false;
    k->checkedInScope = scope;
    k->used = true;
    return k;
  }
  // The path by which the file was found, for the later stat calls: the
  // name as asked for when it was found so, else the entry as on disk.
  ssize_t n = -1;
  if (exact) {
    n = snprintf(k->path, sizeof k->path, "%s/%s", dir, base);
    if (n >= static_cast<ssize_t>(sizeof k->path)) n = -1;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    n = readlink(link, k->path, sizeof k->path - 1);
  }
  struct stat st;
  bool kept = n > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<size_t>(st.st_size) <= kKeptFileMax && SettledBefore(st.st_mtim, now);
  if (kept) {
    k->path[n] = '\0';
    k->exactName = exact;
    size_t length = 0;
    while (length < kKeptFileMax) {
      ssize_t got = read(fd, k->text + length, kKeptFileMax - length);
      if (got < 0) kept = false;
      if (got <= 0) break;
      length += static_cast<size_t>(got);
    }
    kept = kept && length == static_cast<size_t>(st.st_size);
    k->length = length;
    k->file = {st.st_dev, st.st_ino, st.st_mtim, st.st_size};
  }
  close(fd);
  if (!kept) return nullptr;
  std::strcpy(k->dir, dir);
  std::strcpy(k->base, base);
  k->folder = folder;
  k->present = true;
  k->checkedInScope = scope;
  k->used = true;
  return k;
}

// Looks the key up: in the kept copy of the file when it is still valid (or
// can be kept now), otherwise in the file on disk. False when the file or the
// key is missing.
bool LookUp(const char* dir, const char* base, const char* section, const char* key, char* value) {
  {
    std::lock_guard<std::mutex> lock(g_keptLock);
    const uint64_t scope = CurrentScope();
    KeptFile* k = ValidKept(dir, base, scope);
    if (k == nullptr) k = Keep(dir, base, scope);
    if (k != nullptr) {
      if (!k->present) return false;
      bool found = false;
      if (k->answers.Recall(section, key, &found, value)) return found;
      LineReader reader(k->text, k->length);
      found = FindValue(reader, section, key, value);
      k->answers.Remember(section, key, found, value);
      return found;
    }
  }
  int fd = OpenCaseInsensitive(dir, base);
  if (fd < 0) return false;
  LineReader reader(fd);
  bool found = FindValue(reader, section, key, value);
  close(fd);
  return found;
}

uint32_t CopyOut(const char* text, size_t length, char* out, uint32_t size) {
  size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

}  // namespace

ProfileReadScope::ProfileReadScope() {
  std::lock_guard<std::mutex> lock(g_keptLock);
  if (g_scope.depth == 0) {
    g_scope = {pthread_self(), 0, ++g_lastScope};
  } else if (!pthread_equal(g_scope.owner, pthread_self())) {
    return;  // another thread's scope is open: this one checks at every read
  }
  ++g_scope.depth;
  joined_ = true;
}

ProfileReadScope::~ProfileReadScope() {
  if (!joined_) return;
  std::lock_guard<std::mutex> lock(g_keptLock);
  --g_scope.depth;
}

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
      char value[kLineMax];
      if (LookUp(dir, base, section, key, value)) return CopyOut(value, std::strlen(value), out, size);
    }
  }
  // The default loses its trailing blanks, so a default of " " reads as empty.
  const char* def = defaultValue != nullptr ? defaultValue : "";
  size_t n = std::strlen(def);
  while (n > 0 && def[n - 1] == ' ') --n;
  return CopyOut(def, n, out, size);
}

}  // namespace plat
