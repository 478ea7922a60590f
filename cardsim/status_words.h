// ISO 7816-4 status words that the simulated cards and security modules answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cardsim {

using StatusWord = uint16_t;

namespace sw {
constexpr StatusWord kSuccess = 0x9000;
constexpr StatusWord kAuthenticationFailed = 0x6300;
constexpr StatusWord kWrongLength = 0x6700;
constexpr StatusWord kIncompatibleFileStructure = 0x6981;
constexpr StatusWord kSecurityNotSatisfied = 0x6982;
constexpr StatusWord kConditionsNotSatisfied = 0x6985;
constexpr StatusWord kNoCurrentEf = 0x6986;
constexpr StatusWord kFunctionNotSupported = 0x6A81;
constexpr StatusWord kFileNotFound = 0x6A82;
constexpr StatusWord kRecordNotFound = 0x6A83;
constexpr StatusWord kWrongP1P2 = 0x6A86;
constexpr StatusWord kReferencedDataNotFound = 0x6A88;
constexpr StatusWord kWrongOffset = 0x6B00;
constexpr StatusWord kInsNotSupported = 0x6D00;
constexpr StatusWord kClaNotSupported = 0x6E00;
constexpr StatusWord kNoPreciseDiagnosis = 0x6F00;

// 6C xx: the terminal asked for more than there is; xx is the exact count.
constexpr StatusWord WrongLe(size_t available) { return static_cast<StatusWord>(0x6C00 | (available & 0xFF)); }
// 61 xx: xx bytes (00 for 256) wait for GET RESPONSE.
constexpr StatusWord BytesRemaining(size_t count) { return static_cast<StatusWord>(0x6100 | (count & 0xFF)); }
}  // namespace sw

}  // namespace cardsim
