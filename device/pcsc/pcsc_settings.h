// Which PC/SC readers the pcsc backend uses, from the stand-in's section of
// the configuration file ([device_config] of ".\CardReader_QK.INI", else of
// the copy in the Windows directory):
//   pcsc_reader          the reader of the contactless card: its name or a
//                        part of it (letter case ignored)
//   pcsc_slot0..3        the reader of each PSAM slot, likewise
//   pcsc_timeout_ms      how long one card operation may take before it is
//                        given up (default 3000; 0 waits as long as PC/SC does)
// Without names, the first reader holding a contactless card serves the
// field and the remaining readers serve slots 0 to 3 in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace device {
namespace pcsc {

constexpr int kSlotCount = 4;
constexpr size_t kReaderNameSize = 128;
using ReaderName = std::array<char, kReaderNameSize>;

struct PcscSettings {
  ReaderName cardReader{};                       // empty: chosen from the readers
  std::array<ReaderName, kSlotCount> slotReaders{};  // empty: chosen from the readers
  uint32_t timeoutMs = 3000;
  std::array<char, 64> origin{};  // the file the names came from, for messages

  bool SameAs(const PcscSettings& other) const;
};

PcscSettings ReadPcscSettings();

}  // namespace pcsc
}  // namespace device
