/*
 * Splits a request target into authority and path without copying: both are views into the
 * caller's text, which must outlive them.
 */
#include "request_target.h"

#include <boost/beast/core/string.hpp>

namespace cardd {

bool ParseRequestTarget(std::string_view target, RequestTarget* out) {
  constexpr std::string_view kScheme = "http://";
  out->authority.reset();
  if (target.size() > kScheme.size() && boost::beast::iequals(target.substr(0, kScheme.size()), kScheme)) {
    const std::string_view rest = target.substr(kScheme.size());
    const size_t end = rest.find_first_of("/?#");
    out->authority = rest.substr(0, end);
    if (out->authority->empty()) return false;
    target = end == std::string_view::npos ? std::string_view("/") : rest.substr(end);
    if (target[0] != '/') target = "/";
  } else if (target.empty() || target[0] != '/') {
    return false;
  }
  out->path = target.substr(0, target.find_first_of("?#"));
  return true;
}

}  // namespace cardd
