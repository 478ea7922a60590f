/*
 * Reads the driver name and the two PSAM slot numbers as profile strings. ReadDriverName has to
 * run first, because ReadPsamSlots reads from the copy it returns; the slot numbers stay in
 * g_state, where the social-security read later takes its own.
 */
#include "config.h"

#include "config_file.h"
#include "decimal.h"
#include "library_state.h"
#include "profile_file.h"

namespace cardapp {
namespace {

int32_t ReadSlot(const char* key, common::ConfigCopy copy) {
  // Zeroed first, so that the parser sees an empty text if nothing is written.
  char value[kConfigValueSize] = {};
  // The slots have always been read under the lower-case name.
  plat::ReadProfileString("reader_config", key, " ", value, sizeof value,
                          common::ConfigFileName(copy, common::Extension::Lower));
  return common::ParseDecimal32(value);
}

}  // namespace

common::ConfigCopy ReadDriverName(char (&name)[kConfigValueSize]) {
  const common::ConfigCopy copy = common::ChooseConfigCopy("dllname_config", {"dllname"});
  plat::ReadProfileString("dllname_config", "dllname", " ", name, sizeof name, common::ConfigFileName(copy));
  return copy;
}

void ReadPsamSlots(common::ConfigCopy copy) {
  g_state.psamSlot = ReadSlot("psamid", copy);
  g_state.siPsamSlot = ReadSlot("sipsamid", copy);
}

}  // namespace cardapp
