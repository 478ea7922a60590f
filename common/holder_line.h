// The holder line of the card library ("number|name|id|type|sex|contact|", GBK)
// split into its six fields.
#pragma once

#include <array>
#include <string_view>

namespace common {

constexpr size_t kHolderFieldCount = 6;
using HolderFields = std::array<std::string_view, kHolderFieldCount>;

// The second byte of a GBK character may be '|' (0x7C), so the line is walked
// character by character rather than searched for the byte. False unless the
// line holds exactly six fields, each ended by '|'; the fields found are
// filled all the same, for callers that show whatever the line holds.
bool SplitHolderLine(std::string_view line, HolderFields* fields);

}  // namespace common
