#include "pcsc_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "profile_file.h"

namespace device {
namespace pcsc {
namespace {

constexpr char kSection[] = "device_config";
constexpr char kLocalFile[] = ".\\CardReader_QK.INI";
constexpr char kWindowsFile[] = "CardReader_QK.INI";

// Reads every key from one file; false when the file names none of them.
bool ReadFrom(const char* file, PcscSettings* s) {
  bool any = plat::ReadProfileString(kSection, "pcsc_reader", " ", s->cardReader.data(), kReaderNameSize, file) > 0;
  for (int i = 0; i < kSlotCount; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "pcsc_slot%d", i);
    any = plat::ReadProfileString(kSection, key, " ", s->slotReaders[i].data(), kReaderNameSize, file) > 0 || any;
  }
  char timeout[16] = {};
  if (plat::ReadProfileString(kSection, "pcsc_timeout_ms", " ", timeout, sizeof timeout, file) > 0) {
    any = true;
    char* end = nullptr;
    unsigned long value = std::strtoul(timeout, &end, 10);
    if (end != timeout && value <= 600000) s->timeoutMs = static_cast<uint32_t>(value);
  }
  std::snprintf(s->origin.data(), s->origin.size(), "%s", file);
  return any;
}

}  // namespace

bool PcscSettings::SameAs(const PcscSettings& other) const {
  return cardReader == other.cardReader && slotReaders == other.slotReaders && timeoutMs == other.timeoutMs &&
         origin == other.origin;
}

PcscSettings ReadPcscSettings() {
  PcscSettings s;
  if (ReadFrom(kLocalFile, &s)) return s;
  PcscSettings windows;
  ReadFrom(kWindowsFile, &windows);
  return windows;
}

}  // namespace pcsc
}  // namespace device
