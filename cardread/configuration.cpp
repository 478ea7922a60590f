#include "configuration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "config_file.h"
#include "load_failure_hint.h"

namespace cardread {
namespace {

namespace fs = std::filesystem;

// The sizes are compared first, which keeps std::equal inside b. The casts are needed because
// tolower is undefined for negative char values.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string LoadFailureHint() {
  const common::DriverConfiguration found = common::FindDriverConfiguration();
  std::string hint = common::LoadFailureHint("cardread", found);
  if (found.path.empty()) hint += ", or use --config FILE";
  return hint;
}

bool UseConfigurationFile(const std::string& file, std::string* error) {
  std::error_code ec;
  const fs::path path(file);
  // With ec, a path that cannot be examined counts as not found instead of throwing.
  if (!fs::is_regular_file(path, ec)) {
    *error = "configuration file '" + file + "' not found";
    return false;
  }
  if (!SameNameIgnoringCase(path.filename().string(), common::kConfigFileBaseName)) {
    *error = "configuration file '" + file + "' must be named CardReader_QK.INI, the name the libraries read";
    return false;
  }
  // Made absolute first, since a bare file name has an empty parent path, which cannot be entered.
  // Relative paths used later in the process resolve from the new folder.
  fs::current_path(fs::absolute(path, ec).parent_path(), ec);
  if (ec) {
    *error = "cannot enter the folder of '" + file + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace cardread
