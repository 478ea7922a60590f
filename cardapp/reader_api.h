// The driver table bound at load, and the library-wide state that lives from
// load to process end. Nothing here is allocated; calls must not overlap.
#pragma once

#include <cstdint>

#include "platform.h"
#include "reader_driver_api.h"

namespace cardapp {

struct ReaderApi {
  ReaderInitFn init;
  ReaderExitFn exit;
  ReaderSearchCardFn searchCard;
  ReaderResetFn reset;
  ReaderProResetFn proReset;
  ReaderProHaltFn proHalt;
  ReaderProCpuCommandFn proCpuCommand;
  ReaderCpuResetFn cpuReset;
  ReaderCpuApduFn cpuApdu;
  ReaderRemoveCardFn removeCard;
  ReaderSetCpuParaFn setCpuPara;
  ReaderGetQrInfoFn getQrInfo;
  ReaderConfigFn config;
};

extern plat::LibraryHandle g_driverModule;
extern ReaderApi g_api;
extern int32_t g_psamSlot;     // slot of the city-card PSAM
extern int32_t g_siPsamSlot;   // slot of the social-security PSAM
// Session handle from Reader_Init; a session is open exactly when it is > 0.
extern int32_t g_readerHandle;
// Receives the serial number that the driver's card search writes; never read.
extern int32_t g_cardSerial[2];

}  // namespace cardapp
