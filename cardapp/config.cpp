#include "config.h"

#include "decimal.h"
#include "profile_file.h"
#include "library_state.h"

namespace cardapp {
namespace {
// The library names the file with both extensions, as it always has; the
// profile reader matches file names without regard to case.
constexpr char kLocalIniUpper[] = ".\\CardReader_QK.INI";
constexpr char kWindowsIniUpper[] = "CardReader_QK.INI";
constexpr char kLocalIniLower[] = ".\\CardReader_QK.ini";
constexpr char kWindowsIniLower[] = "CardReader_QK.ini";

int32_t ReadSlot(const char* key, const char* file) {
  char value[kConfigValueSize] = {};
  plat::ReadProfileString("reader_config", key, " ", value, sizeof value, file);
  return common::ParseDecimal32(value);
}
}  // namespace

bool ReadDriverName(char (&name)[kConfigValueSize]) {
  plat::ReadProfileString("dllname_config", "dllname", " ", name, sizeof name, kLocalIniUpper);
  if (name[0] != '\0') return false;
  plat::ReadProfileString("dllname_config", "dllname", " ", name, sizeof name, kWindowsIniUpper);
  return true;
}

void ReadPsamSlots(bool windowsDirectoryCopy) {
  const char* file = windowsDirectoryCopy ? kWindowsIniLower : kLocalIniLower;
  g_state.psamSlot = ReadSlot("psamid", file);
  g_state.siPsamSlot = ReadSlot("sipsamid", file);
}

}  // namespace cardapp
