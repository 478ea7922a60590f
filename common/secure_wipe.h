// Wiping secrets (key texts, PIN blocks, PSAM data) from memory once they are
// used, in a way the optimiser cannot drop as a dead store.
#pragma once

#include <cstddef>

namespace common {

// Overwrites size bytes at data with zeros. The stores are followed by a
// compiler barrier that claims to read the memory, so they stay even when it
// is never read again.
void SecureWipe(void* data, size_t size);

// Wipes an area when the scope that used it ends, on every way out.
class WipeOnExit {
 public:
  WipeOnExit(void* data, size_t size) : data_(data), size_(size) {}
  template <typename Area>
  explicit WipeOnExit(Area& area) : data_(area.data()), size_(area.size() * sizeof area[0]) {}
  ~WipeOnExit() { SecureWipe(data_, size_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  void* data_;
  size_t size_;
};

}  // namespace common
