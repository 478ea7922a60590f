// The diversification factors that the social-security read hands to the
// PSAM key session: three 8-byte factors and a zero byte.
#pragma once

#include <array>
#include <cstdint>

namespace cardapp {

constexpr int32_t kFactorSize = 8;
using PsamFactors = std::array<uint8_t, 3 * kFactorSize + 1>;

}  // namespace cardapp
