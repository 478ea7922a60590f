/*
 * Reads the reader names and the time bound from one copy of the configuration file into a
 * PcscSettings. ReadPcscSettings chooses the copy, ReadFrom fills the fields from it, and SameAs
 * tells whether two readings differ.
 */
#include "pcsc_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config_file.h"
#include "config_keys.h"
#include "profile_file.h"

namespace device {
namespace pcsc {
namespace {

constexpr const char* kSection = common::config::kDeviceSection;
using common::config::kPcscReaderKey;
using common::config::kPcscTimeoutKey;
constexpr const auto& kSlotKeys = common::config::kPcscSlotKeys;
static_assert(sizeof kSlotKeys / sizeof kSlotKeys[0] == kSlotCount, "one key for each slot");

// Reads every key from one file.
void ReadFrom(const char* file, PcscSettings* s) {
  plat::ReadProfileString(kSection, kPcscReaderKey, " ", s->cardReader.data(), kReaderNameSize, file);
  for (int i = 0; i < kSlotCount; ++i)
    plat::ReadProfileString(kSection, kSlotKeys[i], " ", s->slotReaders[i].data(), kReaderNameSize, file);
  char timeout[16] = {};
  if (plat::ReadProfileString(kSection, kPcscTimeoutKey, " ", timeout, sizeof timeout, file) > 0) {
    char* end = nullptr;
    unsigned long value = std::strtoul(timeout, &end, 10);
    // Text without a leading number, or a value above 600000, leaves the default: "5000" sets
    // 5000, "abc" and "700000" keep 3000.
    if (end != timeout && value <= 600000) s->timeoutMs = static_cast<uint32_t>(value);
  }
  std::snprintf(s->origin.data(), s->origin.size(), "%s", file);
}

}  // namespace

bool PcscSettings::SameAs(const PcscSettings& other) const {
  // The origin counts too: equal names from another file make the settings differ.
  return cardReader == other.cardReader && slotReaders == other.slotReaders && timeoutMs == other.timeoutMs &&
         origin == other.origin;
}

PcscSettings ReadPcscSettings() {
  PcscSettings s;
  // Slot keys are listed one by one, so a further slot needs its key added here.
  const common::ConfigCopy copy = common::ChooseConfigCopy(
      kSection, {kPcscReaderKey, kSlotKeys[0], kSlotKeys[1], kSlotKeys[2], kSlotKeys[3], kPcscTimeoutKey});
  ReadFrom(common::ConfigFileName(copy), &s);
  return s;
}

}  // namespace pcsc
}  // namespace device
