// Control interface of the scripted fake reader driver. A test loads the fake
// itself (the card library then gets the same module), scripts the answers of
// the entry points and reads back every call that was made.
#pragma once

#include <cstdint>

#include "callconv.h"

struct FakeCall {
  char entry[32];         // e.g. "Reader_CpuApdu"
  int32_t args[8];        // the integer arguments in order; 0 where a pointer was passed
  int32_t argCount;
  uint8_t data[512];      // command bytes sent, or the handshake texts separated by zero bytes
  int32_t dataLength;
};

// Clears the script and the log; every entry answers with its default again.
CARD_API void CARD_CALL FakeDriver_Reset();
// The answer of an entry when nothing is queued for it.
CARD_API void CARD_CALL FakeDriver_SetDefault(const char* entry, int32_t result);
// One answer, used by the next call of the entry: its result, and the bytes
// written to its output buffer (serial, answer to reset, response, QR text).
CARD_API void CARD_CALL FakeDriver_Queue(const char* entry, int32_t result, const uint8_t* data, int32_t length);
CARD_API int32_t CARD_CALL FakeDriver_CallCount();
// Copies call number index (from 0) into call; false when there is no such call.
CARD_API int32_t CARD_CALL FakeDriver_GetCall(int32_t index, FakeCall* call);

// Function-pointer types for tests that look the control functions up.
using FakeDriverResetFn = void(CARD_CALL*)();
using FakeDriverSetDefaultFn = void(CARD_CALL*)(const char*, int32_t);
using FakeDriverQueueFn = void(CARD_CALL*)(const char*, int32_t, const uint8_t*, int32_t);
using FakeDriverCallCountFn = int32_t(CARD_CALL*)();
using FakeDriverGetCallFn = int32_t(CARD_CALL*)(int32_t, FakeCall*);
