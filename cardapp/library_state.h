// The card library's process-wide state, in one place: set at load or zero,
// living until the process ends. Nothing here is allocated; calls must not
// overlap.
#pragma once

#include <cstdint>

#include "holder_fields.h"
#include "library.h"
#include "psam_factors.h"
#include "reader_api.h"

namespace cardapp {

struct LibraryState {
  plat::LibraryHandle driverModule;
  ReaderApi api;
  int32_t psamSlot;    // slot of the city-card PSAM
  int32_t siPsamSlot;  // slot of the social-security PSAM
  // Session handle from Reader_Init; a session is open exactly when it is > 0.
  int32_t readerHandle;
  // Receives the serial number that the driver's card search writes; never read.
  int32_t cardSerial[2];
  // The six fields of the last card read, and the factors of the PSAM key session.
  HolderFields holderFields;
  PsamFactors psamFactors;
};

extern LibraryState g_state;

}  // namespace cardapp
