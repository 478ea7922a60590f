/*
 * Passes configuration reads to the common code and stores the slots in g_state.
 */
#include "config.h"

#include "config_keys.h"
#include "library_state.h"

namespace cardapp {

common::ConfigCopy ReadDriverName(char (&name)[kConfigValueSize]) { return common::ReadDriverName(name); }

// Call after ReadDriverName, whose return value supplies copy.
void ReadPsamSlots(common::ConfigCopy copy) {
  g_state.psamSlot = common::ReadPsamSlot(common::config::kPsamKey, copy);
  g_state.siPsamSlot = common::ReadPsamSlot(common::config::kSiPsamKey, copy);
}

}  // namespace cardapp
