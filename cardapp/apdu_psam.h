// The PSAM commands, sent through the contact slot.
// A status word other than 90 00 arrives from the driver as a negative code,
// which every builder returns unchanged, leaving out untouched. Responses the
// library cannot use (a length beyond the areas, no status word, more than out
// holds) give CARD_E_CPU_EXCHANGE; arguments that make no short command
// give CARD_E_CPU_COMMAND_PARAMETER.
#pragma once

#include <cstdint>

#include "byte_area.h"

namespace cardapp {

// 00 A4 P1 P2 Lc data (no Le). Returns the response length without the status
// word; out receives the response without it.
int32_t PsamSelectFile(int32_t slot, int32_t p1, int32_t p2, const uint8_t* data, int32_t length, ByteArea out);
// 80 1A P1 P2 Lc data. Result and out as PsamSelectFile.
int32_t PsamCipherInit(int32_t slot, int32_t length, int32_t p1, int32_t p2, const uint8_t* data, ByteArea out);
// 80 FA P1 P2 Lc data. Result and out as PsamSelectFile.
int32_t PsamCipher(int32_t slot, int32_t length, int32_t p1, int32_t p2, const uint8_t* data, ByteArea out);

}  // namespace cardapp
