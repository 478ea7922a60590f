// External authentication of the terminal to the contactless card with a
// cryptogram that the PSAM computes from the card's challenge.
#pragma once

#include <cstdint>

#include "byte_area.h"
#include "psam_factors.h"

namespace cardapp {

// Runs the session for keyType with the PSAM in slot and the read's factors.
// Returns 0 with the card's whole answer to EXTERNAL AUTHENTICATE (status word
// included) in out, or a negative code with out untouched.
int32_t PsamExternalAuthenticate(int32_t keyType, int32_t slot, const PsamFactors& factors, ByteArea out);

}  // namespace cardapp
