// Turning any result code into its one-line GBK message.
#pragma once

#include <cstdint>

namespace cardapp {

// Longest message, its zero byte included.
constexpr int32_t kMessageSize = 84;

// Writes the message of code (at most kMessageSize bytes) into message.
void FormatResultMessage(int32_t code, char* message);

}  // namespace cardapp
