// The table of the thirteen driver entry points that the library binds at load.
#pragma once

#include <cstdint>

#include "reader_driver_api.h"

namespace cardapp {

struct ReaderApi {
  common::ReaderInitFn init;
  common::ReaderExitFn exit;
  common::ReaderSearchCardFn searchCard;
  common::ReaderResetFn reset;
  common::ReaderProResetFn proReset;
  common::ReaderProHaltFn proHalt;
  common::ReaderProCpuCommandFn proCpuCommand;
  common::ReaderCpuResetFn cpuReset;
  common::ReaderCpuApduFn cpuApdu;
  common::ReaderRemoveCardFn removeCard;
  common::ReaderSetCpuParaFn setCpuPara;
  common::ReaderGetQrInfoFn getQrInfo;
  common::ReaderConfigFn config;
};

}  // namespace cardapp
