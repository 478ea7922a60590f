// The configuration file that cardread is told to use, and what to check
// when the card library does not load.
#pragma once

#include <string>

namespace cardread {

// One English line for a card library that did not load or cannot reach its driver.
std::string LoadFailureHint();

// Makes FILE the configuration in use: it must exist and be named
// CardReader_QK.INI (in any case), and its folder becomes the current
// directory, where the libraries look first. On failure a one-line reason.
bool UseConfigurationFile(const std::string& file, std::string* error);

}  // namespace cardread
