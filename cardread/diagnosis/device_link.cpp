// The device libraries: where the driver loaded them from, and the backend
// that the stand-in will choose, with what chose it.
#include <filesystem>
#include <string>
#include <system_error>

#include "chain.h"
#include "config_keys.h"
#include "library_names.h"

namespace cardread::diagnosis {
namespace {

namespace fs = std::filesystem;
namespace config = common::config;

std::string WhereLoaded(const char* name) {
  char path[1024] = {};
  return plat::LoadedLibraryPath(name, path, sizeof path) > 0 ? path : "";
}

// Where the selection came from, with the folder of a file.
std::string Origin(const device::DeviceSelection& s) {
  switch (s.source) {
    case device::SelectionSource::Environment:
      return "CARD_DEVICE_BACKEND / CARD_SIM_PROFILE in the environment";
    case device::SelectionSource::File: {
      char folder[1024] = {};
      common::ConfigFolder(s.copy, folder, sizeof folder);
      return "[" + std::string(config::kDeviceSection) + "] of " +
             (fs::path(folder) / common::kConfigFileBaseName).string();
    }
    default:
      return "the default (no [" + std::string(config::kDeviceSection) + "] gives " + config::kBackendKey + " or " +
             config::kProfileKey + ")";
  }
}

}  // namespace

LinkReport CheckDevice(Chain* chain) {
  LinkReport r{Link::kDevice};
  const std::string reader = WhereLoaded(plat::ReaderDeviceLibraryFileName());
  const std::string scanner = WhereLoaded(plat::ScannerDeviceLibraryFileName());
  if (reader.empty() || scanner.empty()) {
    r.verdict = Verdict::kFault;
    r.found = std::string("the driver did not load ") +
              (reader.empty() ? plat::ReaderDeviceLibraryFileName() : plat::ScannerDeviceLibraryFileName());
    r.advice = "Name the reader driver " + std::string(plat::DriverFileName()) +
               " in dllname: it is the driver that reaches the reader through the device libraries.";
    return r;
  }
  r.found = reader + ", " + scanner;
  device::DeviceSelection& s = chain->selection;
  s = device::ReadDeviceSelection();
  const std::string origin = Origin(s);
  switch (s.kind) {
    case device::BackendKind::Simulator: {
      std::error_code ec;
      const std::string profile = s.profile.data();
      r.found += "; backend simulator, chosen by " + origin + "; profile " +
                 (profile.empty() ? "the built-in sample" : profile);
      if (!profile.empty() && !fs::is_regular_file(profile, ec)) {
        r.verdict = Verdict::kFault;
        r.found += ", which does not exist";
        r.advice = "Correct " + std::string(config::kProfileKey) +
                   " (a relative path is taken from the folder of the file naming it), or remove it for the built-in sample.";
      }
      break;
    }
    case device::BackendKind::Pcsc:
      r.found += "; backend pcsc (real readers through PC/SC), chosen by " + origin;
      break;
    case device::BackendKind::None:
      r.verdict = Verdict::kFault;
      r.found += "; backend none, chosen by " + origin + ": every open of the reader fails";
      r.advice = "Set " + std::string(config::kBackendKey) + "=pcsc for real readers, or simulator.";
      break;
    case device::BackendKind::Unknown:
      r.verdict = Verdict::kFault;
      r.found += "; backend \"" + std::string(s.backendName.data()) + "\", chosen by " + origin +
                 ", is not a backend";
      r.advice = "Set " + std::string(config::kBackendKey) + " to pcsc, simulator or none.";
      break;
  }
  return r;
}

}  // namespace cardread::diagnosis
