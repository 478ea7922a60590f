// The three calls of the card library that the service makes, as a table of
// entry points: the real library fills it, a test may hand in its own.
#pragma once

#include <cstdint>

#include "callconv.h"

namespace cardd {

// Buffer sizes the service hands to each call.
constexpr int kHolderLineSize = 500;   // the line is at most 118 characters and a zero byte
constexpr int kQrTextSize = 1024;      // the driver copies at most 1023 characters and a zero byte
constexpr int kMessageSize = 256;      // the longest message is 83 bytes and a zero byte

struct CardCalls {
  int32_t(CARD_CALL* readCardInfo)(char* info) = nullptr;
  int32_t(CARD_CALL* getQrInfo)(int32_t scanParam, char* qrText) = nullptr;
  int32_t(CARD_CALL* getErrMessage)(int32_t code, char* message) = nullptr;

  bool complete() const { return readCardInfo != nullptr && getQrInfo != nullptr && getErrMessage != nullptr; }
};

}  // namespace cardd
