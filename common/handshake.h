// The eight values with which the card library and the reader driver recognise
// each other. Compiled into both libraries; nothing else depends on them.
#pragma once

#include <cstdint>

namespace common::handshake {

constexpr int32_t kNumber1 = 20201201;
constexpr int32_t kNumber2 = 3;
constexpr int32_t kNumber3 = 1998;
constexpr char kText1[] = "QKCARD";  // compared over 6 characters
constexpr char kText2[] = "HYREAD";  // compared over 6 characters
constexpr int32_t kNumber4 = 86;
constexpr char kText3[] = "CITIZENCARD3";  // compared over 12 characters
constexpr int32_t kNumber5 = 2020;

static_assert(sizeof kText1 == 7 && sizeof kText2 == 7 && sizeof kText3 == 13,
              "the handshake texts are six, six and twelve characters");

}  // namespace common::handshake
