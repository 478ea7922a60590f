// Who may call the service: the Host header must name this machine's loopback
// service (a page whose own name was re-pointed at 127.0.0.1 still sends its
// own name), and a browser's Origin must be one of the configured ones, letter
// for letter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cardd {

// "127.0.0.1:<port>" or "localhost:<port>" (any letter case); the port may be
// left out only when it is 80, as browsers do.
bool IsLoopbackHost(std::string_view host, uint16_t port);

class OriginAllowlist {
 public:
  explicit OriginAllowlist(std::vector<std::string> origins) : origins_(std::move(origins)) {}
  bool Allows(std::string_view origin) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace cardd
