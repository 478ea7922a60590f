// The fixed message of each named result code.
#pragma once

#include <cstdint>

namespace cardapp {

// The GBK message of a named code, or nullptr when the code has no row.
const char* FindNamedMessage(int32_t code);

}  // namespace cardapp
