#include "load_failure_hint.h"

#include <filesystem>

#include "config_file.h"
#include "library_names.h"
#include "profile_file.h"

namespace common {
namespace {

std::string FolderText(ConfigCopy copy) {
  char dir[1024] = {};
  ConfigFolder(copy, dir, sizeof dir);
  return dir;
}

}  // namespace

DriverConfiguration FindDriverConfiguration() {
  // The card library's own choice (cardapp/config.cpp).
  const ConfigCopy copy = ChooseConfigCopy("dllname_config", {"dllname"});
  char driver[256] = {};
  plat::ReadProfileString("dllname_config", "dllname", " ", driver, sizeof driver, ConfigFileName(copy));
  DriverConfiguration found;
  found.driver = driver;
  if (!found.driver.empty()) found.path = (std::filesystem::path(FolderText(copy)) / kConfigFileBaseName).string();
  return found;
}

std::string LibraryNotLoaded(const char* program) {
  return std::string(program) + ": " + plat::CardLibraryFileName() + " could not be loaded: it must lie beside " +
         program + " (or in the library path) with its driver";
}

std::string LoadFailureHint(const char* program, const DriverConfiguration& configuration) {
  if (configuration.path.empty()) {
    return std::string(program) + ": no CardReader_QK.INI names the driver (looked in " +
           FolderText(ConfigCopy::CurrentDirectory) + " and " + FolderText(ConfigCopy::WindowsDirectory) +
           "): give one with [dllname_config] dllname=" + plat::DriverFileName();
  }
  return std::string(program) + ": configuration " + configuration.path + " names the driver '" +
         configuration.driver + "': check that this file exists (a bare name is looked for beside " +
         plat::CardLibraryFileName() + "), that the device libraries lie beside it, and that it is the driver built " +
         "with the card library";
}

}  // namespace common
