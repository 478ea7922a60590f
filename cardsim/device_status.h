// What the simulated reader's operations return, in the device libraries'
// conventions: a status whose low 16 bits are 0 on success; a handle from the
// opens; a negative value from the QR and photo operations when they fail.
#pragma once

#include <cstdint>

namespace cardsim {

namespace status {
constexpr int32_t kOk = 0;
constexpr int32_t kNoDevice = 0x0001;       // unknown or closed handle
constexpr int32_t kNoCard = 0x0002;         // nothing answers in the field or slot
constexpr int32_t kCardNotReady = 0x0003;   // a card of the wrong kind, or not activated/powered
constexpr int32_t kBadArgument = 0x0004;    // a missing buffer, a length or slot out of range
constexpr int32_t kRefused = 0x0005;        // the card or module refused (wrong key, bad value...)
constexpr int32_t kInjectedFault = 0x0006;  // a fault that the profile asked for
constexpr int32_t kTimedOut = 0x0007;
constexpr int32_t kCancelled = 0x0008;
}  // namespace status

// The opens' failure: above 0xFFFFFF00 taken as unsigned.
constexpr int32_t kOpenRefused = -1;
// The QR and photo operations' failure.
constexpr int32_t kNegativeFailure = -1;

}  // namespace cardsim
