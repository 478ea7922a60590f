// READ BINARY of the citizen card: one command by short file identifier for a
// short read near the start of a file, otherwise a SELECT and 130-byte chunks.
// A status word other than 90 00 arrives from the driver as a negative code,
// which every builder returns unchanged, leaving out untouched. Responses the
// library cannot use (a length beyond the areas, no status word, more than out
// holds) give CARD_E_CPU_EXCHANGE; arguments that make no short command
// give CARD_E_CPU_COMMAND_PARAMETER.
#pragma once

#include <cstdint>

#include "byte_area.h"

namespace cardapp {

// Reads length bytes from offset of the transparent file fileId (two bytes,
// 00 15 given as 0x0015). Offset below 255 and length below 130: one READ
// BINARY by short file identifier; returns the response length and out holds
// the whole response. Otherwise the file is selected and read in chunks of 130
// bytes; returns length + 2 and out holds the length data bytes followed by the
// last status word.
int32_t IccReadBinary(int32_t fileId, int32_t offset, int32_t length, ByteArea out);

// The READ BINARY chunk of the long form.
constexpr int32_t kReadBinaryChunk = 130;

}  // namespace cardapp
