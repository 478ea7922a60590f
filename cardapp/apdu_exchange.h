// Assembling one command APDU and exchanging it over one of the two channels,
// with every length the driver reports checked against the areas.
#pragma once

#include <array>
#include <cstdint>

#include "byte_area.h"
#include "readerdrv.h"

namespace cardapp {

// The driver is told no area's size, and it is a library that the
// configuration chooses: every area it is handed is at least as large as the
// largest it has been promised (500 bytes, for SELECT), which also holds the
// longest short-form command (header, Lc, 255 data bytes, Le) and response
// (256 data bytes and the status word).
constexpr int32_t kCommandAreaSize = 500;
constexpr int32_t kResponseAreaSize = 500;
static_assert(kCommandAreaSize >= 4 + 1 + 255 + 1 && kResponseAreaSize >= READER_RESPONSE_SIZE, "short-form APDUs fit");
constexpr int32_t kStatusWordSize = 2;
// The driver writes at most READER_ANSWER_TO_RESET_SIZE bytes of an answer to
// reset; the area holds any answer a one-byte length can report, so that a
// driver that writes more cannot overrun it.
constexpr int32_t kAnswerToResetAreaSize = 256;
static_assert(kAnswerToResetAreaSize > READER_ANSWER_TO_RESET_SIZE, "an over-long answer fits");
// Marks a command that asks for no response length.
constexpr int32_t kNoLe = -1;

struct CommandApdu {
  std::array<uint8_t, kCommandAreaSize> bytes;
  int32_t length;
};
using ResponseArea = std::array<uint8_t, kResponseAreaSize>;

// CLA INS P1 P2, then Lc and the data when there are data, then Le unless it
// is kNoLe. Parameters and Le are sent as their low byte. Returns 0, or
// CARD_E_CPU_COMMAND_PARAMETER when the data would not fit one short command.
int32_t AssembleCommand(CommandApdu& command, uint8_t cla, uint8_t ins, int32_t p1, int32_t p2,
                        const uint8_t* data, int32_t dataLength, int32_t le);

// Sends the command to the contactless card or to the PSAM in slot. Returns
// the response length (status word included, at least 2 and at most the
// area), the driver's negative code unchanged, or CARD_E_CPU_EXCHANGE
// when the driver reports a length the area cannot hold or no status word.
// The driver may overwrite the command's header (GET RESPONSE).
int32_t ExchangeWithCard(CommandApdu& command, ResponseArea& response);
int32_t ExchangeWithPsam(int32_t slot, CommandApdu& command, ResponseArea& response);

// Copies count bytes to out. Returns 0, or CARD_E_CPU_EXCHANGE (nothing
// copied) when out cannot hold them.
int32_t CopyToArea(const uint8_t* source, int32_t count, ByteArea out);

}  // namespace cardapp
