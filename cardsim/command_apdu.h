// A short-form ISO 7816-4 command as the simulated cards receive it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cardsim {

struct CommandApdu {
  uint8_t cla = 0;
  uint8_t ins = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;
  const uint8_t* data = nullptr;  // points into the caller's bytes
  size_t lc = 0;                  // 0 when the command carries no data
  bool hasLe = false;
  size_t ne = 0;  // expected response bytes, 1 to 256 (Le 00 means 256) when hasLe
};

// Splits a short command (cases 1 to 4). False when the bytes are not one: fewer
// than four, an Lc of 0 followed by more bytes, or a length that fits no case.
bool ParseCommand(const uint8_t* bytes, size_t length, CommandApdu* out);

}  // namespace cardsim
