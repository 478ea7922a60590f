// What the opt-in trace records, as a bit mask, and how its setting is
// written: a number ("3", "0x7") or names joined by commas ("calls,apdus").
#pragma once

#include <cstdint>

namespace common::trace {

constexpr uint32_t kCalls = 1;   // one line per driver entry point the card library calls
constexpr uint32_t kApdus = 2;   // one line per command and answer at either exchange point
constexpr uint32_t kDevice = 4;  // one line per device-library operation the driver calls
constexpr uint32_t kAll = kCalls | kApdus | kDevice;

// False for anything else than the forms above (an empty text included);
// *mask is then left alone. Never allocates.
bool ParseLevels(const char* text, uint32_t* mask);

}  // namespace common::trace
