/*
 * Scans raw request bytes line by line for one header and returns a view into the caller's bytes,
 * valid only as long as they are.
 */
#include "unparsed_head.h"

#include <boost/beast/core/string.hpp>

namespace cardd {

std::optional<std::string_view> OriginInUnparsedHead(std::string_view bytes) {
  constexpr std::string_view kName = "origin:";
  std::optional<std::string_view> origin;
  size_t line = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string_view::npos && end != line;
       line = end + 2, end = bytes.find("\r\n", line)) {
    const std::string_view field = bytes.substr(line, end - line);
    if (field.size() < kName.size() || !boost::beast::iequals(field.substr(0, kName.size()), kName)) continue;
    // An empty first value counts too, so a second matching line still gives none.
    if (origin) return std::nullopt;
    const std::string_view value = field.substr(kName.size());
    const size_t first = value.find_first_not_of(" \t");
    // A value of blanks alone gives an empty view, not none.
    origin = first == std::string_view::npos ? std::string_view()
                                             : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  }
  return origin;
}

}  // namespace cardd
