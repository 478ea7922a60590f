// The result code that a user types into the form.
#pragma once

#include <cstdint>
#include <string_view>

namespace cardtest {

// Blanks and control characters around the text are ignored; what remains must
// be an optional sign and decimal digits whose value fits in 32 bits. False
// for anything else, which is not a whole number.
bool ParseResultCode(std::string_view text, int32_t* code);

}  // namespace cardtest
