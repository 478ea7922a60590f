/*
 * Checks the caller's buffers before an exchange and writes a chip's answer, or its answer to
 * reset, back into them. SendAnswer relies on ExchangeAreasValid having passed, since it subtracts
 * the two status bytes from the capacity unchecked.
 */
#include "card_exchange.h"

#include <cstring>

namespace cardsim {

bool ExchangeAreasValid(const uint8_t* command, int32_t commandLength, const uint8_t* response, size_t responseCapacity,
                        const uint16_t* responseLength) {
  if (command == nullptr || response == nullptr || responseLength == nullptr || responseCapacity < 2) return false;
  return commandLength > 0 && static_cast<size_t>(commandLength) <= devops::kLongestCommand;
}

void SendAnswer(const FaultPlan& faults, Interface target, const uint8_t* command, int32_t commandLength,
                const ResponseApdu& answer, uint8_t* response, size_t responseCapacity, uint16_t* responseLength) {
  // A command of one byte has no instruction byte, so 0 is handed to the fault plan.
  uint8_t ins = commandLength >= 2 ? command[1] : 0;
  size_t limit = responseCapacity < kMaxResponseLength ? responseCapacity : kMaxResponseLength;
  size_t data = faults.AnswerLength(target, ins, answer.dataLength(), limit - 2);
  // If 10 data bytes are to be sent as 4, four are copied and the length is 6. If they are to be
  // sent as 12, two zero bytes follow the ten and the length is 14. The status word comes last in
  // both cases.
  size_t kept = data < answer.dataLength() ? data : answer.dataLength();
  std::memcpy(response, answer.data(), kept);
  std::memset(response + kept, 0, data - kept);
  response[data] = static_cast<uint8_t>(answer.status() >> 8);
  response[data + 1] = static_cast<uint8_t>(answer.status());
  *responseLength = static_cast<uint16_t>(data + 2);
}

bool CopyAnswerToReset(const std::vector<uint8_t>& atr, uint8_t* answer, size_t answerCapacity, uint8_t* answerLength) {
  if (atr.size() > answerCapacity || atr.size() > devops::kAnswerToResetSize) return false;
  std::memcpy(answer, atr.data(), atr.size());
  *answerLength = static_cast<uint8_t>(atr.size());
  return true;
}

}  // namespace cardsim
