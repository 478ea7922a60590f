// A look at what answers on a loopback port: one GET of the card service's
// health, bounded in time.
#pragma once

#include <cstdint>
#include <string>

namespace cardread::diagnosis {

struct ProbeAnswer {
  bool connected = false;  // something accepted the connection
  int status = 0;          // the HTTP status, 0 when the answer was not HTTP
  std::string body;
};

ProbeAnswer GetFromLoopback(uint16_t port, const std::string& target);

}  // namespace cardread::diagnosis
