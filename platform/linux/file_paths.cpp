/*
 * Answers path questions by system calls; a null path is not absolute and has no stamp.
 */
#include "file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool IsAbsolutePath(const char* path) { return path != nullptr && path[0] == '/'; }

uint32_t CurrentDirectory(char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  // Fails too when the path and its zero byte exceed size.
  if (getcwd(out, size) == nullptr) {
    out[0] = '\0';
    return 0;
  }
  uint32_t n = 0;
  while (out[n] != '\0') ++n;
  return n;
}

bool FileStamp(const char* path, uint64_t* stamp) {
  struct stat info = {};
  // On failure *stamp keeps its old value.
  if (path == nullptr || stat(path, &info) != 0) return false;
  *stamp = (static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec)) ^
           (static_cast<uint64_t>(info.st_size) << 40);
  return true;
}

}  // namespace plat
