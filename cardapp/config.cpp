#include "config.h"

#include "config_file.h"
#include "config_keys.h"
#include "decimal.h"
#include "library_state.h"
#include "profile_file.h"

namespace cardapp {
namespace {

int32_t ReadSlot(const char* key, common::ConfigCopy copy) {
  char value[kConfigValueSize] = {};
  // The slots have always been read under the lower-case name.
  plat::ReadProfileString(common::config::kReaderSection, key, " ", value, sizeof value,
                          common::ConfigFileName(copy, common::Extension::Lower));
  return common::ParseDecimal32(value);
}

}  // namespace

common::ConfigCopy ReadDriverName(char (&name)[kConfigValueSize]) {
  const common::ConfigCopy copy = common::ChooseConfigCopy(common::config::kDriverSection, {common::config::kDriverKey});
  plat::ReadProfileString(common::config::kDriverSection, common::config::kDriverKey, " ", name, sizeof name, common::ConfigFileName(copy));
  return copy;
}

void ReadPsamSlots(common::ConfigCopy copy) {
  g_state.psamSlot = ReadSlot(common::config::kPsamKey, copy);
  g_state.siPsamSlot = ReadSlot(common::config::kSiPsamKey, copy);
}

}  // namespace cardapp
