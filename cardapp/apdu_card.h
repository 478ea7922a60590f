// The citizen-card commands other than READ BINARY, sent contactless.
// A status word other than 90 00 arrives from the driver as a negative code,
// which every builder returns unchanged, leaving out untouched. Responses the
// library cannot use (a length beyond the areas, no status word, more than out
// holds) give CARD_E_CPU_EXCHANGE; arguments that make no short command
// give CARD_E_CPU_COMMAND_PARAMETER.
#pragma once

#include <cstdint>

#include "byte_area.h"

namespace cardapp {

// 00 84 00 00 Le. Returns 0; out receives the challenge (the response without
// its status word), which must be at least Le bytes long.
int32_t IccGetChallenge(int32_t le, ByteArea out);
// 00 A4 P1 P2 Lc data 00. Returns the response length with the status word;
// out receives the whole response.
int32_t IccSelectFile(int32_t p1, int32_t p2, const uint8_t* data, int32_t length, ByteArea out);
// 00 B2 record P2 Le with P2 = sfi * 8 | (mode & 7). With mode bit 10 hex the
// record's tag and length are skipped: Le = length + 2 and out receives the
// response from its third byte on. Returns the response length as the driver
// reported it.
int32_t IccReadRecord(int32_t sfi, int32_t mode, int32_t record, int32_t length, ByteArea out);
// 00 82 00 keyId Lc data. Returns the response length without the status word;
// out receives the response without it.
int32_t IccExternalAuthenticate(int32_t keyId, int32_t length, const uint8_t* data, ByteArea out);

// Mode bit of IccReadRecord: skip the record's tag and length.
constexpr int32_t kRecordValueOnly = 0x10;

}  // namespace cardapp
