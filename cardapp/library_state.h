// The card library's process-wide state, in one place: set at load or zero,
// living until the process ends. Nothing here is allocated; the entry points
// run one at a time. What one read gathers (the holder fields, the PSAM
// factors, the card's serial number) lives on that read's stack instead.
#pragma once

#include <cstdint>

#include "library.h"
#include "reader_api.h"

namespace cardapp {

struct LibraryState {
  plat::LibraryHandle driverModule;
  ReaderApi api;
  int32_t psamSlot;    // slot of the city-card PSAM
  int32_t siPsamSlot;  // slot of the social-security PSAM
  // Session handle from Reader_Init; a session is open exactly when it is > 0.
  int32_t readerHandle;
};

extern LibraryState g_state;

}  // namespace cardapp
