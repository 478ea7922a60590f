#include "backend_holder.h"

#include <cstdio>
#include <memory>
#include <string>

#include "builtin_profile.h"
#include "device_config.h"
#include "profile_loader.h"
#include "simulator_backend.h"
#include "unattached_backend.h"

namespace device {
namespace {

struct Holder {
  std::mutex lock;
  std::unique_ptr<DeviceBackend> backend;
  DeviceSelection selection;
  bool selected = false;
};

Holder& TheHolder() {
  static Holder holder;
  return holder;
}

// A configuration that cannot be used is reported once, on the standard error
// stream, and leaves a reader that is not there.
void Report(const std::string& message) { std::fprintf(stderr, "device stand-in: %s\n", message.c_str()); }

std::unique_ptr<DeviceBackend> BuildBackend(const DeviceSelection& s) {
  if (s.kind == BackendKind::None) return std::make_unique<UnattachedBackend>();
  if (s.kind == BackendKind::Unknown) {
    Report(std::string(s.origin.data()) + ": device_config.backend: unknown backend \"" + s.backendName.data() +
           "\" (simulator or none)");
    return std::make_unique<UnattachedBackend>();
  }
  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader =
      s.profile[0] == '\0' ? cardsim::LoadReader(cardsim::kBuiltinProfile, cardsim::kBuiltinProfileName, &message)
                           : cardsim::LoadReaderFile(s.profile.data(), &message);
  if (!reader) {
    Report(message);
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
  DeviceSelection s = ReadDeviceSelection();
  if (h.selected && h.backend && s.SameAs(h.selection)) return;
  h.backend.reset();
  h.backend = BuildBackend(s);
  h.selection = s;
  h.selected = true;
}

}  // namespace device
