// Which backend the stand-in uses and which profile the simulator loads.
//
// Read at every open that finds nothing open, without allocating:
//   1. the environment: CARD_DEVICE_BACKEND and CARD_SIM_PROFILE, when set;
//   2. section [device_config] of ".\CardReader_QK.INI" (keys "backend" and
//      "profile"); when it gives neither, the copy in the Windows directory.
// A relative profile name is taken from the folder of the file that named it
// (the current directory for the environment and the local file).
// backend: "simulator" (the default) or "none" (a reader that is not there).
// No profile: the built-in sample profile.
#pragma once

#include <array>
#include <cstdint>

namespace device {

enum class BackendKind { Simulator, None, Unknown };

struct DeviceSelection {
  BackendKind kind = BackendKind::Simulator;
  std::array<char, 32> backendName{};  // as configured, for a message about an unknown name
  std::array<char, 1024> profile{};    // resolved path; empty: the built-in profile
  std::array<char, 64> origin{};       // where the choice came from, for messages
  uint64_t stamp = 0;                  // changes when the profile file is rewritten

  bool SameAs(const DeviceSelection& other) const;
};

DeviceSelection ReadDeviceSelection();

}  // namespace device
