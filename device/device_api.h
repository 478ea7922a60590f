// The device-library operations that the reader driver calls, declared for
// the driver and for our stand-in that implements them, from the one list in
// device_operations.h (arguments, result kinds and ordinals are described
// there). libmt_32 / mt_32.dll holds the reader, card, memory-card, PIN-pad,
// identity-card and QR operations; libmthy_32 / mthy_32.dll the scanner.
//
// How each result reads, and the sizes of the areas: device_contract.h.
#pragma once

#include <cstdint>

#include "callconv.h"
#include "device_operations.h"

#define DEVICE_API_DECLARATION(Method, name, kind, params, args) CARD_API int32_t CARD_CALL name params;
DEVICE_OPERATIONS(DEVICE_API_DECLARATION)
#undef DEVICE_API_DECLARATION
