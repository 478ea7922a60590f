/*
 * Decides by text comparison alone whether a request's Host and Origin are accepted; no name is
 * resolved.
 */
#include "access_policy.h"

#include <algorithm>

namespace cardd {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool IsLoopbackHost(std::string_view host, uint16_t port) {
  std::string_view name = host;
  std::string_view portText;
  const size_t colon = host.rfind(':');
  if (colon != std::string_view::npos) {
    name = host.substr(0, colon);
    portText = host.substr(colon + 1);
  }
  if (!EqualsIgnoringCase(name, "localhost") && name != "127.0.0.1") return false;
  if (colon == std::string_view::npos) return port == 80;
  // Compared as text: for port 8080, "08080" and an empty port are both refused.
  return portText == std::to_string(port);
}

bool OriginAllowlist::Allows(std::string_view origin) const {
  // The whole string must match, case included; with no origins configured, nothing is allowed.
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace cardd
