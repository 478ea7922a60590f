#include "kept_profile_files.h"

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "profile_file.h"
#include "profile_location.h"
#include "profile_text.h"
#include "profile_value_memo.h"

namespace plat {
namespace profile {
namespace {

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

// Makes k the kept copy of dir/base, as found in the read scope.
KeptFile* RecordKept(KeptFile& k, const char* dir, const char* base, const Identity& folder, bool present,
                     uint64_t scope) {
  std::strcpy(k.dir, dir);
  std::strcpy(k.base, base);
  k.folder = folder;
  k.present = present;
  k.checkedInScope = scope;
  k.used = true;
  return &k;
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
  if (fd < 0) return RecordKept(*k, dir, base, folder, false, scope);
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
  return kept ? RecordKept(*k, dir, base, folder, true, scope) : nullptr;
}

}  // namespace

KeptLookUp LookUpKept(const char* dir, const char* base, const char* section, const char* key, char* value) {
  std::lock_guard<std::mutex> lock(g_keptLock);
  const uint64_t scope = CurrentScope();
  KeptFile* k = ValidKept(dir, base, scope);
  if (k == nullptr) k = Keep(dir, base, scope);
  if (k == nullptr) return KeptLookUp::NotKept;
  if (!k->present) return KeptLookUp::Missing;
  bool found = false;
  if (!k->answers.Recall(section, key, &found, value)) {
    LineReader reader(k->text, k->length);
    found = FindValue(reader, section, key, value);
    k->answers.Remember(section, key, found, value);
  }
  return found ? KeptLookUp::Found : KeptLookUp::Missing;
}

}  // namespace profile

ProfileReadScope::ProfileReadScope() {
  using profile::g_scope;
  std::lock_guard<std::mutex> lock(profile::g_keptLock);
  if (g_scope.depth == 0) {
    g_scope = {pthread_self(), 0, ++profile::g_lastScope};
  } else if (!pthread_equal(g_scope.owner, pthread_self())) {
    return;  // another thread's scope is open: this one checks at every read
  }
  ++g_scope.depth;
  joined_ = true;
}

ProfileReadScope::~ProfileReadScope() {
  if (!joined_) return;
  std::lock_guard<std::mutex> lock(profile::g_keptLock);
  --profile::g_scope.depth;
}

}  // namespace plat
