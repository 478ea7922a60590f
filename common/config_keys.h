// The sections and keys of "CardReader_QK.INI", each name written once: the
// libraries, the programs and cardread's diagnosis all take them from here,
// so a key that nothing reads can be told from one that something does.
#pragma once

#include <cstddef>

namespace common::config {

// The card library: its reader driver...
constexpr char kDriverSection[] = "dllname_config";
constexpr char kDriverKey[] = "dllname";

// ...and the reader: the PSAM slots (card library), port and speed (driver).
constexpr char kReaderSection[] = "reader_config";
constexpr char kPsamKey[] = "psamid";
constexpr char kSiPsamKey[] = "sipsamid";
constexpr char kPortKey[] = "port";
constexpr char kBaudKey[] = "baud";

// The device stand-in: its backend, the simulator's profile, the PC/SC readers.
constexpr char kDeviceSection[] = "device_config";
constexpr char kBackendKey[] = "backend";
constexpr char kProfileKey[] = "profile";
constexpr char kPcscReaderKey[] = "pcsc_reader";
constexpr const char* kPcscSlotKeys[] = {"pcsc_slot0", "pcsc_slot1", "pcsc_slot2", "pcsc_slot3"};
constexpr char kPcscTimeoutKey[] = "pcsc_timeout_ms";

// The libraries' opt-in trace.
constexpr char kTraceSection[] = "trace";
constexpr char kTraceLevelKey[] = "level";
constexpr char kTraceFileKey[] = "file";

// The loopback card service.
constexpr char kServiceSection[] = "cardd_config";
constexpr char kServicePortKey[] = "port";
constexpr char kServiceOriginsKey[] = "allowed_origins";
constexpr char kServiceBusyWaitKey[] = "busy_wait_ms";
constexpr char kServiceRequestTimeoutKey[] = "request_timeout_ms";

// Every key read in each section...
constexpr const char* kDriverKeys[] = {kDriverKey};
constexpr const char* kReaderKeys[] = {kPsamKey, kSiPsamKey, kPortKey, kBaudKey};
constexpr const char* kDeviceKeys[] = {kBackendKey,      kProfileKey,      kPcscReaderKey,   kPcscSlotKeys[0],
                                       kPcscSlotKeys[1], kPcscSlotKeys[2], kPcscSlotKeys[3], kPcscTimeoutKey};
constexpr const char* kTraceKeys[] = {kTraceLevelKey, kTraceFileKey};
constexpr const char* kServiceKeys[] = {kServicePortKey, kServiceOriginsKey, kServiceBusyWaitKey,
                                        kServiceRequestTimeoutKey};

struct KnownSection {
  const char* name;
  const char* const* keys;
  size_t keyCount;
};

template <size_t N>
constexpr KnownSection Section(const char* name, const char* const (&keys)[N]) {
  return {name, keys, N};
}

// ...and every section something reads.
constexpr KnownSection kKnownSections[] = {
    Section(kDriverSection, kDriverKeys), Section(kReaderSection, kReaderKeys),
    Section(kDeviceSection, kDeviceKeys), Section(kTraceSection, kTraceKeys),
    Section(kServiceSection, kServiceKeys),
};

}  // namespace common::config
