// Which backend the stand-in uses and which profile the simulator loads.
//
// Read at every open that finds nothing open, without allocating:
//   1. the environment: CARD_DEVICE_BACKEND and CARD_SIM_PROFILE, when set;
//   2. section [device_config] of ".\CardReader_QK.INI" (keys "backend" and
//      "profile"); when it gives neither, the copy in the Windows directory.
// A relative profile name is taken from the folder of the file that named it
// (the current directory for the environment and the local file). With the
// environment set and an absolute profile name, no file is touched here: an
// open costs two environment look-ups.
// backend: "simulator" (the default), "pcsc" (real readers through PC/SC,
// see pcsc/pcsc_settings.h) or "none" (a reader that is not there).
// No profile: the built-in sample profile.
#pragma once

#include <array>
#include <cstdint>

#include "config_file.h"

namespace device {

enum class BackendKind { Simulator, Pcsc, None, Unknown };

// What made the choice: the environment, a copy of the file, or neither.
enum class SelectionSource { Environment, File, Default };

struct DeviceSelection {
  BackendKind kind = BackendKind::Simulator;
  std::array<char, 32> backendName{};  // as configured, for a message about an unknown name
  std::array<char, 1024> profile{};    // resolved path; empty: the built-in profile
  std::array<char, 64> origin{};       // where the choice came from, for messages
  SelectionSource source = SelectionSource::Default;
  common::ConfigCopy copy = common::ConfigCopy::CurrentDirectory;  // with SelectionSource::File

  bool SameAs(const DeviceSelection& other) const;
};

DeviceSelection ReadDeviceSelection();

// A value that changes when the selection's profile file is rewritten; 0 for
// the built-in profile or a missing file.
uint64_t ProfileStamp(const DeviceSelection& selection);

}  // namespace device
