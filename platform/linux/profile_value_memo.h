// The answers already found in one kept profile file, so that reading the
// same key again costs a comparison rather than a parse of the whole text.
// Only short names and values are remembered; anything longer is parsed.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace plat {

class ProfileValueMemo {
 public:
  static constexpr size_t kNameMax = 64;
  static constexpr size_t kValueMax = 64;

  void Clear() {
    for (Entry& e : entries_) e.used = false;
  }

  // True when section/key was remembered; then *found and value (kValueMax
  // bytes at least) hold the answer.
  bool Recall(const char* section, const char* key, bool* found, char* value) const {
    for (const Entry& e : entries_) {
      if (!e.used || std::strcmp(e.section, section) != 0 || std::strcmp(e.key, key) != 0) continue;
      *found = e.found;
      if (e.found) std::memcpy(value, e.value, std::strlen(e.value) + 1);
      return true;
    }
    return false;
  }

  void Remember(const char* section, const char* key, bool found, const char* value) {
    if (std::strlen(section) >= kNameMax || std::strlen(key) >= kNameMax) return;
    if (found && std::strlen(value) >= kValueMax) return;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    std::memcpy(e.section, section, std::strlen(section) + 1);
    std::memcpy(e.key, key, std::strlen(key) + 1);
    e.found = found;
    if (found) std::memcpy(e.value, value, std::strlen(value) + 1);
    e.used = true;
  }

 private:
  struct Entry {
    bool used = false;
    bool found = false;
    char section[kNameMax];
    char key[kNameMax];
    char value[kValueMax];
  };
  std::array<Entry, 4> entries_{};
  size_t next_ = 0;
};

}  // namespace plat
