#include "secure_wipe.h"

namespace common {

void SecureWipe(void* data, size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
  // Tells the compiler that the memory is read here, after the stores.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace common
