// A contactless memory card of 16 sectors of four 16-byte blocks. The last
// block of each sector (the trailer) holds key A, access bytes and key B;
// reading a trailer shows key A as zeros. Access bytes are kept but not
// enforced: either key opens the whole sector. Value blocks hold a 32-bit
// value in the usual redundant layout, and value operations go through a
// transfer buffer as on the real chip.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "profile.h"

namespace cardsim {

class MemoryCard {
 public:
  static constexpr int kBlocks = 64;
  static constexpr int kBlockSize = 16;
  using Block = std::array<uint8_t, kBlockSize>;

  explicit MemoryCard(const MemoryCardProfile& profile);

  const std::vector<uint8_t>& uid() const { return uid_; }

  // Forgets the authenticated sector and the transfer buffer (a new selection).
  void Deselect();

  // keyType 0 is key A, 1 key B; block names the sector.
  bool Authenticate(int keyType, int block, const uint8_t* key);
  bool Read(int block, uint8_t* out) const;
  bool Write(int block, const uint8_t* data);
  bool InitValue(int block, int32_t value);
  bool ReadValue(int block, int32_t* value) const;
  bool Increment(int block, int32_t delta);
  bool Decrement(int block, int32_t delta);
  bool Restore(int block);
  bool Transfer(int block);

 private:
  bool Opened(int block) const;
  bool IsTrailer(int block) const { return block % 4 == 3; }
  bool ValueOf(int block, int32_t* value) const;
  bool LoadAndAdd(int block, int64_t delta);

  std::vector<uint8_t> uid_;
  std::array<Block, kBlocks> blocks_{};
  int openSector_ = -1;
  bool bufferLoaded_ = false;
  int32_t buffer_ = 0;
};

}  // namespace cardsim
