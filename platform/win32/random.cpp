#include "random.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

namespace plat {

bool RandomBytes(uint8_t* out, size_t count) {
  if (count > ULONG_MAX) return false;
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

}  // namespace plat
