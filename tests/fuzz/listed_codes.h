// The result codes that the libraries may report: the named catalogue, the
// security-module range and the two status-word ranges. A fuzz target fails
// on any other negative result.
#pragma once

#include <cstdint>

namespace fuzzing {

bool IsListedCode(int32_t code);

// A code that the driver makes from any card status word other than 90 00
// (the status word added to 200000 or 300000 and negated). Those of status
// words below 27 10 are not in the catalogue, yet a card may answer with one.
bool IsStatusWordCode(int32_t code);

}  // namespace fuzzing
