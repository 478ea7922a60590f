// The citizen-card commands other than READ BINARY, sent contactless.
#include <array>

#include "apdu_card.h"
#include "apdu_exchange.h"
#include "card_result_codes.h"

namespace cardapp {

int32_t IccGetChallenge(int32_t le, ByteArea out) {
  if (le < 1 || le > 255) return CARD_E_CPU_COMMAND_PARAMETER;
  CommandApdu command;
  AssembleCommand(command, 0x00, 0x84, 0x00, 0x00, nullptr, 0, le);
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  // The result does not tell the caller how much came, so a short challenge
  // is refused here rather than leaving old bytes in its place.
  const int32_t challengeLength = n - kStatusWordSize;
  if (challengeLength < le) return CARD_E_CPU_EXCHANGE;
  return CopyToArea(response.data(), challengeLength, out);
}

int32_t IccSelectFile(int32_t p1, int32_t p2, const uint8_t* data, int32_t length, ByteArea out) {
  CommandApdu command;
  const int32_t built = AssembleCommand(command, 0x00, 0xA4, p1, p2, data, length, 0x00);
  if (built < 0) return built;
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  const int32_t copied = CopyToArea(response.data(), n, out);
  return copied < 0 ? copied : n;
}

int32_t IccReadRecord(int32_t sfi, int32_t mode, int32_t record, int32_t length, ByteArea out) {
  const bool valueOnly = (mode & kRecordValueOnly) != 0;
  // The tag and length bytes that the card sends before the value.
  const int32_t skipped = valueOnly ? 2 : 0;
  if (length < 0 || length > 255 - skipped) return CARD_E_CPU_COMMAND_PARAMETER;
  const int32_t le = length + skipped;
  if (le < 1) return CARD_E_CPU_COMMAND_PARAMETER;  // Le 00 would ask for up to 256 bytes
  CommandApdu command;
  AssembleCommand(command, 0x00, 0xB2, record, sfi * 8 | (mode & 7), nullptr, 0, le);
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  if (n < skipped + kStatusWordSize) return CARD_E_CPU_EXCHANGE;
  const int32_t copied = CopyToArea(response.data() + skipped, n - skipped, out);
  return copied < 0 ? copied : n;
}

int32_t IccExternalAuthenticate(int32_t keyId, int32_t length, const uint8_t* data, ByteArea out) {
  CommandApdu command;
  const int32_t built = AssembleCommand(command, 0x00, 0x82, 0x00, keyId, data, length, kNoLe);
  if (built < 0) return built;
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  const int32_t dataLength = n - kStatusWordSize;
  const int32_t copied = CopyToArea(response.data(), dataLength, out);
  return copied < 0 ? copied : dataLength;
}

}  // namespace cardapp
