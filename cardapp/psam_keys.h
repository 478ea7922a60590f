// The key types that the PSAM key session knows, and their key parameters.
#pragma once

#include <cstdint>

namespace cardapp {

// The key parameters of one key type.
struct PsamKey {
  int32_t keyType;
  uint8_t p1Bits;       // low five bits of P1 of BF DE
  uint8_t factorCount;  // PSAM factors used, 1 to 3
  uint8_t psamKey;      // P2 of BF DE
  uint8_t cardKey;      // P2 of EXTERNAL AUTHENTICATE
};

// The parameters of keyType, or nullptr when the type is not known.
const PsamKey* FindPsamKey(int32_t keyType);

}  // namespace cardapp
