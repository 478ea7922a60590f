/*
 * Holds the card's 64 blocks in memory and guards them with a single open sector. Authenticate
 * opens the sector, and each block operation then checks that its block lies in it. Increment,
 * Decrement and Restore only load the buffer from a value block; nothing is stored until Transfer
 * writes the buffer out. The buffer survives a new Authenticate but not Deselect, so a value can
 * be carried from one sector to another.
 */
#include "memory_card.h"

#include <cstring>
#include <limits>

namespace cardsim {
namespace {

constexpr uint8_t kAccessBytes[4] = {0xFF, 0x07, 0x80, 0x69};

bool InRange(int block) { return block >= 0 && block < MemoryCard::kBlocks; }

// Stores the value low byte first, three times with the middle copy inverted, then the block
// number in the same alternating way. Value 1 in block 5 gives 01 00 00 00, FE FF FF FF, 01 00 00
// 00, 05 FA 05 FA.
void PutValue(int32_t value, int block, uint8_t* out) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    uint8_t byte = static_cast<uint8_t>(v >> (8 * i));
    out[i] = byte;
    out[4 + i] = static_cast<uint8_t>(~byte);
    out[8 + i] = byte;
  }
  uint8_t address = static_cast<uint8_t>(block);
  out[12] = address;
  out[13] = static_cast<uint8_t>(~address);
  out[14] = address;
  out[15] = static_cast<uint8_t>(~address);
}

}  // namespace

MemoryCard::MemoryCard(const MemoryCardProfile& profile) : uid_(profile.uid) {
  // Block 0: serial, its check byte and maker's data.
  Block& maker = blocks_[0];
  uint8_t check = 0;
  for (size_t i = 0; i < uid_.size() && i < 4; ++i) {
    maker[i] = uid_[i];
    check ^= uid_[i];
  }
  maker[4] = check;
  maker[5] = 0x08;
  maker[6] = 0x04;
  for (int sector = 0; sector < kBlocks / 4; ++sector) {
    Block& trailer = blocks_[static_cast<size_t>(sector * 4 + 3)];
    std::memcpy(trailer.data(), profile.keyA.data(), 6);
    std::memcpy(trailer.data() + 6, kAccessBytes, 4);
    std::memcpy(trailer.data() + 10, profile.keyB.data(), 6);
  }
  // Later steps overwrite earlier ones: a profile block can replace a trailer or block 0, and a
  // profile value replaces a block of the same number. The numbers index the array unchecked, so
  // they must be 0 to 63.
  for (const auto& [block, data] : profile.blocks) blocks_[static_cast<size_t>(block)] = data;
  for (const auto& [block, value] : profile.values) PutValue(value, block, blocks_[static_cast<size_t>(block)].data());
}

void MemoryCard::Deselect() {
  openSector_ = -1;
  bufferLoaded_ = false;
}

bool MemoryCard::Opened(int block) const { return InRange(block) && openSector_ == block / 4; }

bool MemoryCard::Authenticate(int keyType, int block, const uint8_t* key) {
  // The open sector is closed before any check, so a failed attempt also ends access to the sector
  // opened earlier.
  openSector_ = -1;
  if (!InRange(block) || key == nullptr || (keyType != 0 && keyType != 1)) return false;
  // Block 6 lies in sector 1, whose trailer is block 7.
  const Block& trailer = blocks_[static_cast<size_t>(block / 4 * 4 + 3)];
  if (std::memcmp(trailer.data() + (keyType == 0 ? 0 : 10), key, 6) != 0) return false;
  openSector_ = block / 4;
  return true;
}

bool MemoryCard::Read(int block, uint8_t* out) const {
  if (!Opened(block) || out == nullptr) return false;
  std::memcpy(out, blocks_[static_cast<size_t>(block)].data(), kBlockSize);
  // Only the caller's copy is blanked; key B at offset 10 stays readable.
  if (IsTrailer(block)) std::memset(out, 0, 6);
  return true;
}

bool MemoryCard::Write(int block, const uint8_t* data) {
  // Trailers may be written here, and new keys count from the next Authenticate, as the sector
  // stays open.
  if (!Opened(block) || data == nullptr || block == 0) return false;
  std::memcpy(blocks_[static_cast<size_t>(block)].data(), data, kBlockSize);
  return true;
}

bool MemoryCard::InitValue(int block, int32_t value) {
  if (!Opened(block) || block == 0 || IsTrailer(block)) return false;
  PutValue(value, block, blocks_[static_cast<size_t>(block)].data());
  return true;
}

bool MemoryCard::ValueOf(int block, int32_t* value) const {
  if (!Opened(block) || IsTrailer(block)) return false;
  const uint8_t* b = blocks_[static_cast<size_t>(block)].data();
  for (int i = 0; i < 4; ++i)
    if (b[i] != b[8 + i] || static_cast<uint8_t>(~b[i]) != b[4 + i]) return false;
  // The address bytes need only agree with each other; they are not compared with the block
  // number.
  if (b[12] != b[14] || b[13] != b[15] || static_cast<uint8_t>(~b[12]) != b[13]) return false;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[i];
  *value = static_cast<int32_t>(v);
  return true;
}

bool MemoryCard::ReadValue(int block, int32_t* value) const { return value != nullptr && ValueOf(block, value); }

bool MemoryCard::LoadAndAdd(int block, int64_t delta) {
  int32_t value = 0;
  if (!ValueOf(block, &value)) return false;
  // Adding in 64 bits keeps the sum exact, so a result outside 32 bits is refused and the buffer
  // keeps what it held.
  int64_t sum = static_cast<int64_t>(value) + delta;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) return false;
  buffer_ = static_cast<int32_t>(sum);
  bufferLoaded_ = true;
  return true;
}

bool MemoryCard::Increment(int block, int32_t delta) { return delta >= 0 && LoadAndAdd(block, delta); }

bool MemoryCard::Decrement(int block, int32_t delta) {
  return delta >= 0 && LoadAndAdd(block, -static_cast<int64_t>(delta));
}

bool MemoryCard::Restore(int block) { return LoadAndAdd(block, 0); }

bool MemoryCard::Transfer(int block) {
  // The target needs no value layout beforehand, since PutValue rewrites all 16 bytes with the
  // target's own number.
  if (!bufferLoaded_ || !Opened(block) || block == 0 || IsTrailer(block)) return false;
  PutValue(buffer_, block, blocks_[static_cast<size_t>(block)].data());
  // A loaded value can be transferred once; another Transfer needs a new load.
  bufferLoaded_ = false;
  return true;
}

}  // namespace cardsim
