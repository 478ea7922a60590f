#include "configuration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "card_library_settings.h"
#include "config_file.h"
#include "library_names.h"

namespace cardread {
namespace {

namespace fs = std::filesystem;

using common::ConfigCopy;

std::string FolderText(ConfigCopy copy) {
  char dir[1024] = {};
  common::ConfigFolder(copy, dir, sizeof dir);
  return dir;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Configuration FindConfiguration() {
  char driver[common::kCardLibraryValueSize] = {};
  const ConfigCopy copy = common::ReadDriverName(driver);
  Configuration found;
  found.driver = driver;
  if (!found.driver.empty()) found.path = (fs::path(FolderText(copy)) / common::kConfigFileBaseName).string();
  return found;
}

std::string LoadFailureHint(const Configuration& configuration) {
  if (configuration.path.empty()) {
    return "cardread: no CardReader_QK.INI names the driver (looked in " + FolderText(ConfigCopy::CurrentDirectory) +
           " and " + FolderText(ConfigCopy::WindowsDirectory) + "): give one with [dllname_config] dllname=" +
           plat::DriverFileName() + ", or use --config FILE";
  }
  return "cardread: configuration " + configuration.path + " names the driver '" + configuration.driver +
         "': check that this file exists (a bare name is looked for beside " + plat::CardLibraryFileName() +
         "), that the device libraries lie beside it, and that it is the driver built with the card library";
}

bool UseConfigurationFile(const std::string& file, std::string* error) {
  std::error_code ec;
  const fs::path path(file);
  if (!fs::is_regular_file(path, ec)) {
    *error = "configuration file '" + file + "' not found";
    return false;
  }
  if (!SameNameIgnoringCase(path.filename().string(), common::kConfigFileBaseName)) {
    *error = "configuration file '" + file + "' must be named CardReader_QK.INI, the name the libraries read";
    return false;
  }
  fs::current_path(fs::absolute(path, ec).parent_path(), ec);
  if (ec) {
    *error = "cannot enter the folder of '" + file + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace cardread
