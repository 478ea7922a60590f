/*
 * Reads the reader names and the time bound from the configuration file into a PcscSettings.
 * ReadPcscSettings chooses one copy of the file and takes every key from it, so two copies are
 * never mixed.
 */
#include "pcsc_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config_file.h"
#include "profile_file.h"

namespace device {
namespace pcsc {
namespace {

constexpr char kSection[] = "device_config";
// Indexed by slot: entry i fills slotReaders[i].
constexpr const char* kSlotKeys[kSlotCount] = {"pcsc_slot0", "pcsc_slot1", "pcsc_slot2", "pcsc_slot3"};

// Reads every key from one file.
void ReadFrom(const char* file, PcscSettings* s) {
  plat::ReadProfileString(kSection, "pcsc_reader", " ", s->cardReader.data(), kReaderNameSize, file);
  for (int i = 0; i < kSlotCount; ++i)
    plat::ReadProfileString(kSection, kSlotKeys[i], " ", s->slotReaders[i].data(), kReaderNameSize, file);
  char timeout[16] = {};
  if (plat::ReadProfileString(kSection, "pcsc_timeout_ms", " ", timeout, sizeof timeout, file) > 0) {
    char* end = nullptr;
    unsigned long value = std::strtoul(timeout, &end, 10);
    // Text that does not start with a number, or a value above 600000, keeps the default; "500ms"
    // gives 500, and 0 is accepted as no bound.
    if (end != timeout && value <= 600000) s->timeoutMs = static_cast<uint32_t>(value);
  }
  std::snprintf(s->origin.data(), s->origin.size(), "%s", file);
}

}  // namespace

bool PcscSettings::SameAs(const PcscSettings& other) const {
  // The origin counts too: the same names read from another file make different settings.
  return cardReader == other.cardReader && slotReaders == other.slotReaders && timeoutMs == other.timeoutMs &&
         origin == other.origin;
}

PcscSettings ReadPcscSettings() {
  PcscSettings s;
  const common::ConfigCopy copy = common::ChooseConfigCopy(
      kSection, {"pcsc_reader", kSlotKeys[0], kSlotKeys[1], kSlotKeys[2], kSlotKeys[3], "pcsc_timeout_ms"});
  ReadFrom(common::ConfigFileName(copy), &s);
  return s;
}

}  // namespace pcsc
}  // namespace device
