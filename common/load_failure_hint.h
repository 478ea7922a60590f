// What a program tells its user when the card library does not load or
// cannot reach its driver: which "CardReader_QK.INI" names the driver (found
// as the library finds it) and what to check.
#pragma once

#include <string>

namespace common {

struct DriverConfiguration {
  std::string path;    // the file in use; empty when neither copy names a driver
  std::string driver;  // its dllname
};

DriverConfiguration FindDriverConfiguration();

// "PROGRAM: <library> could not be loaded: it must lie beside PROGRAM (or in
// the library path) with its driver".
std::string LibraryNotLoaded(const char* program);

// One English line, starting "PROGRAM: ", naming the folders searched or the
// file found and its driver.
std::string LoadFailureHint(const char* program, const DriverConfiguration& configuration);

}  // namespace common
