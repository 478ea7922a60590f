/*
 * Builds short command APDUs, passes them to the driver through g_state and turns its answer into
 * a checked length. AssembleCommand sets the bytes and length that either exchange function sends.
 * Both pass the driver's result through CheckedResponseLength, so callers can subtract the status
 * word without getting a negative count for CopyToArea.
 */
#include "apdu_exchange.h"

#include <cstring>

#include "library_state.h"
#include "card_result_codes.h"

namespace cardapp {
namespace {

int32_t CheckedResponseLength(int32_t reported) {
  if (reported < 0) return reported;
  // A length of 2 is a status word alone and passes; 1 or 501 does not.
  if (reported < kStatusWordSize || reported > kResponseAreaSize) return CARD_E_CPU_EXCHANGE;
  return reported;
}

}  // namespace

int32_t AssembleCommand(CommandApdu& command, uint8_t cla, uint8_t ins, int32_t p1, int32_t p2,
                        const uint8_t* data, int32_t dataLength, int32_t le) {
  if (dataLength < 0 || dataLength > 255 || (dataLength > 0 && data == nullptr)) return CARD_E_CPU_COMMAND_PARAMETER;
  int32_t n = 0;
  command.bytes[n++] = cla;
  command.bytes[n++] = ins;
  command.bytes[n++] = static_cast<uint8_t>(p1);
  command.bytes[n++] = static_cast<uint8_t>(p2);
  if (dataLength > 0) {
    command.bytes[n++] = static_cast<uint8_t>(dataLength);
    std::memcpy(&command.bytes[n], data, static_cast<size_t>(dataLength));
    n += dataLength;
  }
  // With no data and Le 8, the Le byte directly follows the header, giving length 5.
  if (le != kNoLe) command.bytes[n++] = static_cast<uint8_t>(le);
  command.length = n;
  return 0;
}

int32_t ExchangeWithCard(CommandApdu& command, ResponseArea& response) {
  return CheckedResponseLength(
      g_state.api.proCpuCommand(g_state.readerHandle, command.bytes.data(), command.length, response.data()));
}

int32_t ExchangeWithPsam(int32_t slot, CommandApdu& command, ResponseArea& response) {
  return CheckedResponseLength(
      g_state.api.cpuApdu(g_state.readerHandle, slot, command.length, command.bytes.data(), response.data()));
}

int32_t CopyToArea(const uint8_t* source, int32_t count, ByteArea out) {
  if (count < 0 || count > out.size) return CARD_E_CPU_EXCHANGE;
  // A count of 0 skips memcpy, which must not be given a null pointer even then.
  if (count > 0) std::memcpy(out.data, source, static_cast<size_t>(count));
  return 0;
}

}  // namespace cardapp
