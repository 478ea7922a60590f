// The request target in the two forms a server must take (RFC 9112 §3.2):
// origin-form, "/v1/card?x", and absolute-form,
// "http://127.0.0.1:17321/v1/card", whose authority then stands in for the
// Host header (§3.2.2).
#pragma once

#include <optional>
#include <string_view>

namespace cardd {

struct RequestTarget {
  std::optional<std::string_view> authority;  // absolute-form only
  std::string_view path;                      // without the query
};

// False for any other form (authority-form, asterisk-form, another scheme).
bool ParseRequestTarget(std::string_view target, RequestTarget* out);

}  // namespace cardd
