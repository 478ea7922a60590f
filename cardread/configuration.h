// Which "CardReader_QK.INI" the card library takes its driver from, found the
// way the library finds it, and what to check when the library does not load.
#pragma once

#include <string>

namespace cardread {

struct Configuration {
  std::string path;    // the file in use; empty when neither copy names a driver
  std::string driver;  // its dllname
};

Configuration FindConfiguration();

// One English line for a card library that did not load or cannot reach its driver.
std::string LoadFailureHint(const Configuration& configuration);

// Makes FILE the configuration in use: it must exist and be named
// CardReader_QK.INI (in any case), and its folder becomes the current
// directory, where the libraries look first. On failure a one-line reason.
bool UseConfigurationFile(const std::string& file, std::string* error);

}  // namespace cardread
