// The card library's exports as this program imports them: by name, bound
// when the program is loaded, so that it does not start without the library.
#pragma once

#include <cstdint>

#include "callconv.h"

extern "C" {
int32_t CARD_CALL CardReadCardInfo(char* info);
int32_t CARD_CALL CardGetQrInfo(int32_t scanParam, char* qrText);
int32_t CARD_CALL CardGetErrMessage(int32_t code, char* message);
}
