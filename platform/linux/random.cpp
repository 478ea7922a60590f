/*
 * Fills the buffer from the kernel's generator, looping because a call may deliver fewer bytes or
 * be interrupted.
 */
#include "random.h"

#include <sys/random.h>

#include <cerrno>

namespace plat {

bool RandomBytes(uint8_t* out, size_t count) {
  while (count > 0) {
    ssize_t got = getrandom(out, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace plat
