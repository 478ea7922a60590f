// Conversion between UTF-8 and the GBK code page (936), the code page of every
// text that crosses a library boundary. Used where texts are prepared (the
// simulator's profiles) or shown (a terminal), never on a card-reading path.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// False when the input is not valid UTF-8 or holds a character that GBK lacks;
// out is then unspecified.
bool Utf8ToGbk(std::string_view utf8, std::string* out);

// False when the input is not valid GBK.
bool GbkToUtf8(std::string_view gbk, std::string* out);

}  // namespace plat
