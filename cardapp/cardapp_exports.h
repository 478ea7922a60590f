// The card library's three exports, in the order of their export ordinals.
#pragma once

#include <cstdint>

#include "callconv.h"

CARD_API int32_t CARD_CALL CardGetErrMessage(int32_t code, char* message);  // 1
CARD_API int32_t CARD_CALL CardReadCardInfo(char* info);                    // 2
CARD_API int32_t CARD_CALL CardGetQrInfo(int32_t scanParam, char* qrText);  // 3
