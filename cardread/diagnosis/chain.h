// What the links of the diagnosis hand on to the links after them, and the
// check of each link. Each check computes its facts with the same code the
// libraries run (the configuration lookup, the stand-in's backend selection,
// the pcsc backend's reader choice), never with a copy of it.
#pragma once

#include <string>

#include "config_file.h"
#include "device_config.h"
#include "library.h"
#include "link_report.h"

namespace cardread::diagnosis {

// The reader driver, loaded by the diagnosis for its own look and kept until
// the end, so that the device libraries it loaded can be found.
class LoadedDriver {
 public:
  LoadedDriver() = default;
  ~LoadedDriver();
  LoadedDriver(const LoadedDriver&) = delete;
  LoadedDriver& operator=(const LoadedDriver&) = delete;
  void Load(const char* name) { handle_ = plat::OpenLibrary(name); }
  plat::LibraryHandle handle() const { return handle_; }

 private:
  plat::LibraryHandle handle_ = nullptr;
};

struct Chain {
  // The configuration link.
  common::ConfigCopy copy = common::ConfigCopy::CurrentDirectory;
  std::string driverName;  // dllname as the card library reads it
  // The driver link.
  LoadedDriver driver;
  // The device link.
  device::DeviceSelection selection;
};

LinkReport CheckConfiguration(Chain* chain);
LinkReport CheckDriver(Chain* chain);
LinkReport CheckDevice(Chain* chain);
// The pcsc backend's links, in order: service, readers, card, PSAM slots.
// Each link after a fault is skipped.
void CheckPcsc(const Chain& chain, Report* report);
LinkReport CheckCardRead();
LinkReport CheckCardService();

// The whole chain. After a fault the links of the card's chain that follow
// are skipped (they would only repeat it); the card service, which stands
// beside the chain, is always checked.
Report Diagnose();

}  // namespace cardread::diagnosis
