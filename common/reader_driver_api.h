// Signatures of the thirteen reader-driver entry points that the card library
// binds at load. The driver defines them; the card library and the test fakes
// use these types so that argument orders cannot drift apart.
#pragma once

#include <cstdint>

#include "callconv.h"

namespace common {

using ReaderInitFn = int32_t(CARD_CALL*)();
using ReaderExitFn = int32_t(CARD_CALL*)(int32_t handle);
using ReaderSearchCardFn = int32_t(CARD_CALL*)(int32_t handle, int32_t mode, int32_t* serial);
using ReaderResetFn = int32_t(CARD_CALL*)(int32_t handle, int32_t unused);
using ReaderProResetFn = int32_t(CARD_CALL*)(int32_t handle, uint8_t* answer);
using ReaderProHaltFn = int32_t(CARD_CALL*)(int32_t handle);
// Command before its length here...
using ReaderProCpuCommandFn = int32_t(CARD_CALL*)(int32_t handle, uint8_t* command, int32_t length,
                                                  uint8_t* response);
using ReaderCpuResetFn = int32_t(CARD_CALL*)(int32_t handle, int32_t slot, uint8_t* answer);
// ...and the slot and length before the command here.
using ReaderCpuApduFn = int32_t(CARD_CALL*)(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                            uint8_t* response);
using ReaderRemoveCardFn = int32_t(CARD_CALL*)(int32_t handle, int32_t slot);
using ReaderSetCpuParaFn = int32_t(CARD_CALL*)(int32_t handle, int32_t slot, int32_t unused, int32_t parameter);
using ReaderGetQrInfoFn = int32_t(CARD_CALL*)(int32_t handle, int32_t scanParam, char* text);
using ReaderConfigFn = int32_t(CARD_CALL*)(int32_t number1, int32_t number2, int32_t number3, const char* text1,
                                           const char* text2, int32_t number4, const char* text3, int32_t number5);

// The entry point of the handshake.
constexpr char kHandshakeEntryPoint[] = "Reader_Config";

// Their names, in the order in which the card library looks them up: the
// first one missing ends the binding.
constexpr const char* kBoundEntryPoints[] = {
    "Reader_Init",    "Reader_Exit",       "Reader_SearchCard", "Reader_Reset",     "Reader_ProReset",
    "Reader_ProHalt", "Reader_ProCpuCommand", "Reader_CpuReset", "Reader_CpuApdu", "Reader_RemoveCard",
    "Reader_SetCpuPara", "Reader_GetQrInfo", kHandshakeEntryPoint};
constexpr int kBoundEntryPointCount = sizeof kBoundEntryPoints / sizeof kBoundEntryPoints[0];
static_assert(kBoundEntryPointCount == 13, "the card library binds thirteen entry points");

}  // namespace common
