#include "device_config.h"

#include <cstring>

#include "config_file.h"
#include "config_keys.h"
#include "environment.h"
#include "file_paths.h"
#include "profile_file.h"

namespace device {
namespace {

using common::config::kBackendKey;
using common::config::kProfileKey;
constexpr const char* kSection = common::config::kDeviceSection;

// Cuts a text that is too long and always ends it with a zero: an array of 32 keeps at most 31
// characters.
template <size_t N>
void CopyText(const char* text, std::array<char, N>* out) {
  size_t n = std::strlen(text);
  if (n >= N) n = N - 1;
  std::memcpy(out->data(), text, n);
  (*out)[n] = '\0';
}

// Folds only A to Z, by adding 32 ('P' 80 becomes 'p' 112), so the locale has no say.
bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  // The loop stops at the shorter text's end, so "pcs" and "pcsc" differ here: one is at its zero,
  // the other at 'c'.
  return *a == *b;
}

BackendKind KindOf(const char* name) {
  if (name[0] == '\0' || EqualsIgnoringCase(name, "simulator")) return BackendKind::Simulator;
  if (EqualsIgnoringCase(name, "pcsc")) return BackendKind::Pcsc;
  if (EqualsIgnoringCase(name, "none")) return BackendKind::None;
  return BackendKind::Unknown;
}

// The selection's profile path: name as it stands when absolute, else joined
// to the folder of the copy that named it (the current directory for the
// environment).
void Resolve(common::ConfigCopy copy, const char* name, DeviceSelection* s) {
  s->profile[0] = '\0';
  if (name[0] == '\0') return;
  char base[1024] = {};
  if (!plat::IsAbsolutePath(name)) common::ConfigFolder(copy, base, sizeof base);
  // base is still empty for an absolute name, which is then taken as it stands.
  if (base[0] == '\0') {
    CopyText(name, &s->profile);
    return;
  }
  if (name[0] == '.' && (name[1] == '\\' || name[1] == '/')) name += 2;
  size_t f = std::strlen(base);
  size_t n = std::strlen(name);
  // Counts the slash, and >= leaves room for the final zero: with a folder of 20 characters, a
  // name of 1002 just fits in 1024.
  if (f + 1 + n >= s->profile.size()) return;
  std::memcpy(s->profile.data(), base, f);
  s->profile[f] = '/';
  std::memcpy(s->profile.data() + f + 1, name, n + 1);
}

}  // namespace

// origin is left out, so the same choice coming from another source does not rebuild the backend.
bool DeviceSelection::SameAs(const DeviceSelection& other) const {
  return kind == other.kind && std::strcmp(profile.data(), other.profile.data()) == 0 &&
         std::strcmp(backendName.data(), other.backendName.data()) == 0;
}

DeviceSelection ReadDeviceSelection() {
  DeviceSelection s;
  char backend[32] = {};
  char profile[1024] = {};
  common::ConfigCopy copy = common::ConfigCopy::CurrentDirectory;

  bool fromEnvironment = plat::EnvironmentValue("CARD_DEVICE_BACKEND", backend, sizeof backend) > 0;
  fromEnvironment = plat::EnvironmentValue("CARD_SIM_PROFILE", profile, sizeof profile) > 0 || fromEnvironment;
  if (fromEnvironment) {
    CopyText("the environment", &s.origin);
    s.source = SelectionSource::Environment;
  } else {
    copy = common::ChooseConfigCopy(kSection, {kProfileKey, kBackendKey});
    const char* file = common::ConfigFileName(copy);
    plat::ReadProfileString(kSection, kProfileKey, " ", profile, sizeof profile, file);
    plat::ReadProfileString(kSection, kBackendKey, " ", backend, sizeof backend, file);
    const bool named = profile[0] != '\0' || backend[0] != '\0';
    CopyText(named ? file : "no configuration", &s.origin);
    s.source = named ? SelectionSource::File : SelectionSource::Default;
    s.copy = copy;
  }
  s.kind = KindOf(backend);
  CopyText(backend, &s.backendName);
  Resolve(copy, profile, &s);
  return s;
}

// Since a file without a stamp gives 0, its later appearance with another value makes
// RefreshBackend try a failed selection again.
uint64_t ProfileStamp(const DeviceSelection& selection) {
  uint64_t stamp = 0;
  if (selection.profile[0] == '\0' || !plat::FileStamp(selection.profile.data(), &stamp)) return 0;
  return stamp;
}

}  // namespace device
