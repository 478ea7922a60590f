#include "secure_wipe.h"

#include <cstring>

namespace common {

void SecureWipe(void* data, size_t size) {
  std::memset(data, 0, size);
  // Tells the compiler that the memory is read here, after the stores, so the
  // memset cannot be dropped as dead; a plain memset runs at full width, where
  // a byte loop through a volatile pointer cost several microseconds per read.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace common
