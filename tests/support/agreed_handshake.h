// The five numbers and three texts of the handshake between the card library and the reader
// driver, written out here rather than taken from the header both libraries
// compile in: a change there must show in their tests.
#pragma once

#include <cstdint>

namespace testsupport::handshake {

constexpr int32_t kNumber1 = 20201201;
constexpr int32_t kNumber2 = 3;
constexpr int32_t kNumber3 = 1998;
constexpr int32_t kNumber4 = 86;
constexpr int32_t kNumber5 = 2020;
constexpr char kText1[] = "QKCARD";
constexpr char kText2[] = "HYREAD";
constexpr char kText3[] = "CITIZENCARD3";

}  // namespace testsupport::handshake
