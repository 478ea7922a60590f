// One field of a separated text, such as the card line "A|B|C|D|E|F|".
#pragma once

#include <string>
#include <string_view>

namespace cardtest {

// The field with the given 1-based index: field k lies between the (k-1)-th and
// the k-th separator, the last field runs to the end of the text. Empty when
// the text is empty, the index is below 1, the separator is empty or the text
// has fewer than index - 1 separators. The text is GBK: the separator is only
// matched where a character begins, so the second byte of a two-byte
// character (which may be 0x7C, "|") never splits a field.
std::string SplitField(std::string_view text, std::string_view separator, int index);

}  // namespace cardtest
