// The handles the simulated reader hands out: small positive numbers, eight
// at most for the reader's opens and eight for the scanner's, never one
// number for two open handles at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cardsim {

enum class HandleKind { Reader, Scanner };

class ReaderHandles {
 public:
  bool Holds(HandleKind kind, int32_t handle) const;
  bool AnyOpen() const;
  bool Full(HandleKind kind) const;
  // A fresh number in the table of kind; the table must not be full.
  int32_t Open(HandleKind kind);
  void Close(HandleKind kind, int32_t handle);

 private:
  static constexpr size_t kPerKind = 8;
  using Table = std::array<int32_t, kPerKind>;  // 0: a free entry

  Table& table(HandleKind kind) { return kind == HandleKind::Reader ? reader_ : scanner_; }
  const Table& table(HandleKind kind) const { return kind == HandleKind::Reader ? reader_ : scanner_; }

  Table reader_{};
  Table scanner_{};
  int32_t last_ = 0;
};

}  // namespace cardsim
