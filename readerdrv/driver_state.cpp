#include "driver_state.h"

#include "module_entry.h"

namespace readerdrv {

DriverState g_state = {};

}  // namespace readerdrv

// Load-time initialisation: the sector-key tables start empty. Nothing here
// can fail, so loading never fails on the driver's account.
bool ModuleAttach() {
  readerdrv::g_state.keysMode0 = {};
  readerdrv::g_state.keysMode4 = {};
  return true;
}
