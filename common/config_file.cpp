#include "config_file.h"

#include "file_paths.h"
#include "profile_file.h"

namespace common {
namespace {

// A bare name is looked up in the Windows directory, ".\" in the current one.
constexpr char kCurrentUpper[] = ".\\CardReader_QK.INI";
constexpr char kCurrentLower[] = ".\\CardReader_QK.ini";
constexpr char kWindowsLower[] = "CardReader_QK.ini";

// Read as the default of a deciding key: empty makes a missing key yield, a
// value keeps the copy (only a key written empty then reads empty).
constexpr char kMissingYields[] = " ";
constexpr char kMissingKeeps[] = "-";

}  // namespace

ConfigCopy ChooseConfigCopy(const char* section, std::initializer_list<const char*> keys, YieldWhen when) {
  const char* missing = when == YieldWhen::KeysUnnamed ? kMissingYields : kMissingKeeps;
  // On Linux every key is read from one version of the file, for one check.
  const plat::ProfileReadScope oneCheck;
  for (const char* key : keys) {
    char value[2] = {};  // whether there is a value, not what it is
    if (plat::ReadProfileString(section, key, missing, value, sizeof value, kCurrentUpper) > 0)
      return ConfigCopy::CurrentDirectory;
  }
  return ConfigCopy::WindowsDirectory;
}

const char* ConfigFileName(ConfigCopy copy, Extension extension) {
  if (copy == ConfigCopy::CurrentDirectory) return extension == Extension::Upper ? kCurrentUpper : kCurrentLower;
  return extension == Extension::Upper ? kConfigFileBaseName : kWindowsLower;
}

uint32_t ConfigFolder(ConfigCopy copy, char* out, uint32_t size) {
  return copy == ConfigCopy::CurrentDirectory ? plat::CurrentDirectory(out, size) : plat::WindowsDirectory(out, size);
}

}  // namespace common
