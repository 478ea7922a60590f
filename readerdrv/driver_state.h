// The driver's process-wide state: zero when the library is loaded, shared by
// every caller without a lock (calls come one at a time), and outliving the
// opening and closing of the reader.
#pragma once

#include <array>
#include <cstdint>

#include "device_contract.h"
#include "readerdrv.h"

namespace readerdrv {

// The card search writes the answer to reset straight in here: whatever its
// one-byte count reports fits.
struct KeptAnswer {
  std::array<uint8_t, devops::kAnswerToResetSize> bytes;
  uint32_t length;  // 0 to 255
};

// Sectors 0 to 16 (17 slots); a key fills the first 6 bytes of its slot and
// the seventh stays 0. The slot is what the device's authentication reads.
constexpr int kSectorSlots = 17;
using SectorKeyTable = std::array<std::array<uint8_t, READER_SECTOR_KEY_SIZE + 1>, kSectorSlots>;
static_assert(devops::kSectorKeySize == READER_SECTOR_KEY_SIZE, "a caller's key is the device's key");

struct DriverState {
  int32_t cpuParameter;
  KeptAnswer keptAnswer;
  SectorKeyTable keysMode0;
  SectorKeyTable keysMode4;
};

extern DriverState g_state;

}  // namespace readerdrv
