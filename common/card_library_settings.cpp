#include "card_library_settings.h"

#include "config_keys.h"
#include "decimal.h"
#include "profile_file.h"

namespace common {

ConfigCopy ReadDriverName(char (&name)[kCardLibraryValueSize]) {
  const ConfigCopy copy = ChooseConfigCopy(config::kDriverSection, {config::kDriverKey});
  plat::ReadProfileString(config::kDriverSection, config::kDriverKey, " ", name, sizeof name, ConfigFileName(copy));
  return copy;
}

int32_t ReadPsamSlot(const char* key, ConfigCopy copy) {
  char value[kCardLibraryValueSize] = {};
  // The slots have always been read under the lower-case name.
  plat::ReadProfileString(config::kReaderSection, key, " ", value, sizeof value,
                          ConfigFileName(copy, Extension::Lower));
  return ParseDecimal32(value);
}

}  // namespace common
