// Control interface of the scripted fake device libraries. The fakes carry
// the device libraries' own file names and exports (libmt_32.so / mt_32.dll,
// libmthy_32.so / mthy_32.dll); both keep their script and their call record
// in one shared control library, so that calls into either land in one
// record, in order. A test queues answers per operation, calls the component
// above the fakes and reads back every call with its arguments.
#pragma once

#include <cstdint>

#include "callconv.h"
#include "device_operations.h"

// The operations, as the one list of device operations names them.
using FakeOp = devops::Operation;

constexpr int kFakeDataCapacity = 1100;
constexpr int kFakeCapturedCapacity = 256;

// What one call of an operation answers. Operations not scripted answer with
// the default below.
struct FakeAnswer {
  int32_t result;  // returned status, handle or count
  // Bytes written to the operation's output buffer (response, answer to
  // reset, text...); -1 writes nothing. Texts include their NUL here.
  int32_t dataLength;
  uint8_t data[kFakeDataCapacity];
  int32_t reportedLength;  // written through a length out-parameter
  uint8_t serial[devops::kSerialSize];  // the card search's serial-number buffer
  int32_t value;           // written through the value pointer of m1_read_value
};

// One recorded call: the operation, its integer arguments in order (pointer
// arguments are not listed), and the bytes it was handed (command, key, key
// text, path...).
struct FakeCall {
  FakeOp op;
  int32_t argCount;
  int32_t args[6];
  int32_t byteCount;
  uint8_t bytes[kFakeCapturedCapacity];
};

// ---- For the tests --------------------------------------------------------------
// Forgets every script and recorded call.
CARD_API void FakeDevice_Reset();
// Queues the answer for the next unanswered call of op (up to 16 per operation).
CARD_API void FakeDevice_Push(FakeOp op, const FakeAnswer* answer);
// Answer for every call of op once its queue is empty; replaces the built-in
// default (result 0, nothing written; dev_open answers handle 0x55 and
// hy_open_device answers 0, no scanner).
CARD_API void FakeDevice_SetDefault(FakeOp op, const FakeAnswer* answer);
CARD_API int32_t FakeDevice_CallCount();
// Copies the index-th recorded call; false when there is none.
CARD_API bool FakeDevice_GetCall(int32_t index, FakeCall* call);

// ---- For the fake libraries ------------------------------------------------------
// Records a call and hands out its answer.
CARD_API void FakeDevice_Record(FakeOp op, const int32_t* args, int32_t argCount, const void* bytes,
                                int32_t byteCount, FakeAnswer* answer);
