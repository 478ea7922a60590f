#include "backend_holder.h"

#include <cstdio>
#include <memory>
#include <string>

#include "pcsc.h"
#include "pcsc_backend.h"
#include "pcsc_settings.h"
#include "device_config.h"
#include "module_entry.h"
#include "profile_file.h"
#include "profile_loader.h"
#include "simulator_backend.h"
#include "unattached_backend.h"
#include "unconfigured_reader.h"

namespace device {
namespace {

struct Holder {
  // At the process's end under Windows a backend's worker thread has been
  // stopped, perhaps holding the lock its owner would take to stop it, and a
  // PC/SC call is no longer safe: the backend is left to the system then.
  ~Holder() {
    if (plat::ProcessEnding()) (void)backend.release();
  }

  std::mutex lock;
  std::unique_ptr<DeviceBackend> backend;
  DeviceSelection selection;
  pcsc::PcscSettings pcscSettings;
  bool failed = false;       // the selection could not be used
  uint64_t failedStamp = 0;  // its profile file as it was then
};

Holder& TheHolder() {
  static Holder holder;
  return holder;
}

// A configuration that cannot be used is reported once, on the standard error
// stream, and leaves a reader that is not there.
void Report(const std::string& message) { std::fprintf(stderr, "device stand-in: %s\n", message.c_str()); }

// Sets failed when the selection could not be used.
std::unique_ptr<DeviceBackend> BuildBackend(const DeviceSelection& s, bool* failed) {
  *failed = false;
  if (s.kind == BackendKind::None) return std::make_unique<UnattachedBackend>();
  if (s.kind == BackendKind::Pcsc)
    return std::make_unique<pcsc::PcscBackend>(plat::pcsc::SystemFunctions(), TheHolder().pcscSettings);
  if (s.kind == BackendKind::Unknown) {
    Report(std::string(s.origin.data()) + ": device_config.backend: unknown backend \"" + s.backendName.data() +
           "\" (simulator, pcsc or none)");
    *failed = true;
    return std::make_unique<UnattachedBackend>();
  }
  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader =
      s.profile[0] == '\0' ? LoadUnconfiguredReader(&message) : cardsim::LoadReaderFile(s.profile.data(), &message);
  if (!reader && message.empty()) return std::make_unique<UnattachedBackend>();
  if (!reader) {
    Report(message);
    *failed = true;
    return std::make_unique<UnattachedBackend>();
  }
  return std::make_unique<SimulatorBackend>(std::move(reader));
}

}  // namespace

std::mutex& BackendLock() { return TheHolder().lock; }

DeviceBackend& CurrentBackend() {
  Holder& h = TheHolder();
  if (!h.backend) RefreshBackend();
  return *h.backend;
}

void RefreshBackend() {
  Holder& h = TheHolder();
  if (h.backend && h.backend->HasOpenHandles()) return;
  // Every setting of one open from one version of the file, for one check of it.
  const plat::ProfileReadScope oneCheck;
  DeviceSelection s = ReadDeviceSelection();
  // The readers' names apply from the next session too.
  if (s.kind == BackendKind::Pcsc) {
    pcsc::PcscSettings settings = pcsc::ReadPcscSettings();
    if (h.backend && s.SameAs(h.selection) && !settings.SameAs(h.pcscSettings)) h.selection = DeviceSelection();
    h.pcscSettings = settings;
  }
  if (h.backend && s.SameAs(h.selection)) {
    // A profile is read once per name; one that could not be used is tried
    // again when its file has changed.
    if (!h.failed || ProfileStamp(s) == h.failedStamp) return;
  }
  h.backend.reset();
  h.backend = BuildBackend(s, &h.failed);
  h.failedStamp = h.failed ? ProfileStamp(s) : 0;
  h.selection = s;
}

}  // namespace device
