// Turning any result code into its one-line GBK message.
#pragma once

#include <cstdint>

#include "cardapp.h"

namespace cardapp {

// Writes the message of code (at most CARD_MESSAGE_SIZE bytes) into message.
void FormatResultMessage(int32_t code, char* message);

}  // namespace cardapp
