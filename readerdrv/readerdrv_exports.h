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
static_assert(std::is_same_v<decltype(&Reader_Init), common::ReaderInitFn>);
static_assert(std::is_same_v<decltype(&Reader_Exit), common::ReaderExitFn>);
static_assert(std::is_same_v<decltype(&Reader_SearchCard), common::ReaderSearchCardFn>);
static_assert(std::is_same_v<decltype(&Reader_Reset), common::ReaderResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProReset), common::ReaderProResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProHalt), common::ReaderProHaltFn>);
static_assert(std::is_same_v<decltype(&Reader_ProCpuCommand), common::ReaderProCpuCommandFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuReset), common::ReaderCpuResetFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuApdu), common::ReaderCpuApduFn>);
static_assert(std::is_same_v<decltype(&Reader_RemoveCard), common::ReaderRemoveCardFn>);
static_assert(std::is_same_v<decltype(&Reader_SetCpuPara), common::ReaderSetCpuParaFn>);
static_assert(std::is_same_v<decltype(&Reader_GetQrInfo), common::ReaderGetQrInfoFn>);
static_assert(std::is_same_v<decltype(&Reader_Config), common::ReaderConfigFn>);
