// The reader driver that dllname names: where it was found, whether it
// loads, whether it exports what the card library binds, and the handshake.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "chain.h"
#include "handshake.h"
#include "library_names.h"
#include "reader_driver_api.h"

namespace cardread::diagnosis {
namespace {

namespace fs = std::filesystem;

bool HasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

}  // namespace

LoadedDriver::~LoadedDriver() {
  if (handle_ != nullptr) plat::CloseLibrary(handle_);
}

LinkReport CheckDriver(Chain* chain) {
  LinkReport r{Link::kDriver};
  const std::string& name = chain->driverName;
  chain->driver.Load(name.c_str());
  if (chain->driver.handle() == nullptr) {
    r.verdict = Verdict::kFault;
    std::error_code ec;
    const bool exists = HasFolder(name) && fs::exists(fs::path(name), ec);
    if (HasFolder(name) && !exists) {
      r.found = "dllname names " + name + ", and there is no such file";
      r.advice = "Correct dllname: name the driver's file by its full path, or by its bare name (" +
                 std::string(plat::DriverFileName()) + ") to take it from beside the card library.";
    } else {
      r.found = name + " does not load" +
                (exists ? "" : " (a bare name is looked for beside the card library, then on the system's library path)");
      r.advice = "Put " + std::string(plat::DriverFileName()) + " and the device libraries " +
                 plat::ReaderDeviceLibraryFileName() + " and " + plat::ScannerDeviceLibraryFileName() +
                 " beside the card library, built for this system, and name it in dllname.";
    }
    return r;
  }
  char path[1024] = {};
  if (plat::LibraryPath(chain->driver.handle(), path, sizeof path) == 0)
    std::snprintf(path, sizeof path, "%s", name.c_str());
  r.found = std::string(path) + " (dllname " + name + ")";
  for (const char* entry : common::kBoundEntryPoints) {
    if (plat::LookupSymbol(chain->driver.handle(), entry) != nullptr) continue;
    r.verdict = Verdict::kFault;
    r.found += " loads but does not export " + std::string(entry);
    r.advice = "Name the reader driver " + std::string(plat::DriverFileName()) +
               " in dllname: this library is not a driver that the card library can bind.";
    return r;
  }
  namespace hs = common::handshake;
  const auto config = reinterpret_cast<common::ReaderConfigFn>(
      plat::LookupSymbol(chain->driver.handle(), common::kHandshakeEntryPoint));
  const int32_t answer =
      config(hs::kNumber1, hs::kNumber2, hs::kNumber3, hs::kText1, hs::kText2, hs::kNumber4, hs::kText3, hs::kNumber5);
  if (answer != 0) {
    r.verdict = Verdict::kFault;
    r.found += ": loads, exports the " + std::to_string(common::kBoundEntryPointCount) +
               " entry points, refuses the handshake (Reader_Config answers " + std::to_string(answer) + ")";
    r.advice = "Install the driver built with this card library (" + std::string(plat::DriverFileName()) +
               " of the same version) and name it in dllname.";
    return r;
  }
  r.found += ": loads, exports the " + std::to_string(common::kBoundEntryPointCount) +
             " entry points, accepts the handshake";
  return r;
}

}  // namespace cardread::diagnosis
