// External authentication of the terminal to the contactless card with a
// cryptogram that the PSAM computes from the card's challenge.
#pragma once

#include <cstdint>

#include "byte_area.h"

namespace cardapp {

// The key parameters of one key type.
struct PsamKey {
  int32_t keyType;
  uint8_t p1Bits;       // low five bits of P1 of BF DE
  uint8_t factorCount;  // factors of g_psamFactors used, 1 to 3
  uint8_t psamKey;      // P2 of BF DE
  uint8_t cardKey;      // P2 of EXTERNAL AUTHENTICATE
};

// The parameters of keyType, or nullptr when the type is not known.
const PsamKey* FindPsamKey(int32_t keyType);

// Runs the session for keyType with the PSAM in slot, using g_psamFactors.
// Returns 0 with the card's whole answer to EXTERNAL AUTHENTICATE (status word
// included) in out, or a negative code with out untouched.
int32_t PsamExternalAuthenticate(int32_t keyType, int32_t slot, ByteArea out);

}  // namespace cardapp
