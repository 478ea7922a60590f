// The driver's entry points, declared by the public header that callers use,
// so that a definition that differs from its declaration does not compile.
// The ordinals and the second names (Reader_Anticoll and Reader_Select for
// Reader_Request, Reader_Config_Card for Reader_Reset) come from readerdrv.def
// on Windows and from the link options on Linux.
#pragma once

#include <cstdint>
#include <type_traits>

#include "callconv.h"
#include "reader_driver_api.h"
#include "readerdrv.h"

// The card library binds thirteen of these through the types of
// reader_driver_api.h; a drifting argument list must not compile.
static_assert(std::is_same_v<decltype(&Reader_Init), ReaderInitFn>);
static_assert(std::is_same_v<decltype(&Reader_Exit), ReaderExitFn>);
static_assert(std::is_same_v<decltype(&Reader_SearchCard), ReaderSearchCardFn>);
static_assert(std::is_same_v<decltype(&Reader_Reset), ReaderResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProReset), ReaderProResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProHalt), ReaderProHaltFn>);
static_assert(std::is_same_v<decltype(&Reader_ProCpuCommand), ReaderProCpuCommandFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuReset), ReaderCpuResetFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuApdu), ReaderCpuApduFn>);
static_assert(std::is_same_v<decltype(&Reader_RemoveCard), ReaderRemoveCardFn>);
static_assert(std::is_same_v<decltype(&Reader_SetCpuPara), ReaderSetCpuParaFn>);
static_assert(std::is_same_v<decltype(&Reader_GetQrInfo), ReaderGetQrInfoFn>);
static_assert(std::is_same_v<decltype(&Reader_Config), ReaderConfigFn>);
