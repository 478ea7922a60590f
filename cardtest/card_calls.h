// The three calls of the card library that the form makes. The window hands
// in the library's own entry points; the form's tests hand in scripted ones.
#pragma once

#include <cstdint>

#include "callconv.h"

namespace cardtest {

struct CardCalls {
  int32_t(CARD_CALL* readCardInfo)(char* info);
  int32_t(CARD_CALL* getQrInfo)(int32_t scanParam, char* qrText);
  int32_t(CARD_CALL* getErrMessage)(int32_t code, char* message);
};

// The card library's entry points, bound when the program is loaded.
CardCalls ImportedCardCalls();

}  // namespace cardtest
