// What an exchange with a chip over the contactless field or a contact slot
// has in common: the caller's areas are checked before the chip sees the
// command, and the chip's answer is written back within the caller's
// capacity, cut short or lengthened where the fault plan says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device_contract.h"
#include "fault_plan.h"
#include "response_apdu.h"

namespace cardsim {

// True when the command and the response areas can carry one exchange.
bool ExchangeAreasValid(const uint8_t* command, int32_t commandLength, const uint8_t* response, size_t responseCapacity,
                        const uint16_t* responseLength);

// Writes the answer to command (data, then status word) into response and its
// length into responseLength. responseCapacity is at least 2.
void SendAnswer(const FaultPlan& faults, Interface target, const uint8_t* command, int32_t commandLength,
                const ResponseApdu& answer, uint8_t* response, size_t responseCapacity, uint16_t* responseLength);

// Copies an answer to reset; false (nothing copied) when it does not fit.
bool CopyAnswerToReset(const std::vector<uint8_t>& atr, uint8_t* answer, size_t answerCapacity, uint8_t* answerLength);

}  // namespace cardsim
