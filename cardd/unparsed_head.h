// The Origin of a request that was refused before its head could be parsed
// whole (too large, not HTTP, too slow), read from the bytes the parser left
// unparsed, so that the refusal can carry the CORS headers an allowed page
// needs to read it. The value only ever selects an origin of the allowlist;
// nothing else is taken from it.
#pragma once

#include <optional>
#include <string_view>

namespace cardd {

// The value of the one "Origin:" line among the complete lines of bytes (an
// unfinished last line, and what follows an empty line, are not looked at);
// none when there is none, or more than one.
std::optional<std::string_view> OriginInUnparsedHead(std::string_view bytes);

}  // namespace cardd
