// The result codes that the libraries may report: the named catalogue, the
// security-module range and the two status-word ranges. A fuzz target fails
// on any other negative result.
#pragma once

#include <cstdint>

namespace fuzzing {

bool IsListedCode(int32_t code);

}  // namespace fuzzing
