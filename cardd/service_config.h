// The service's own section of "CardReader_QK.INI".
//
//   [cardd_config]
//   port=17321                        TCP port on 127.0.0.1 (0: any free port)
//   allowed_origins=https://a.example http://127.0.0.1:8080
//                                     web origins that may read the card, exact,
//                                     separated by blanks or commas (default: none)
//   busy_wait_ms=3000                 how long a request waits for a running read
//   request_timeout_ms=10000          how long a client may take to send a request
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config_keys.h"

namespace cardd {

constexpr uint16_t kDefaultPort = 17321;
constexpr const char* kConfigSection = common::config::kServiceSection;

struct ServiceConfig {
  uint16_t port = kDefaultPort;
  std::vector<std::string> allowedOrigins;
  uint32_t busyWaitMs = 3000;
  uint32_t requestTimeoutMs = 10000;
};

// Reads the section from the file given (a relative path is taken from the
// current directory), or, with an empty path, from the copy of
// "CardReader_QK.INI" that names its port or origins: the current directory's
// first, else the Windows directory's. A value that cannot be used fails with a message
// naming the key.
bool LoadServiceConfig(const std::string& path, ServiceConfig* config, std::string* error);

// True for an origin as a browser writes it: http or https, a lower-case host
// name or address, a port only when it is not the scheme's own, no path.
bool IsWellFormedOrigin(const std::string& origin);

}  // namespace cardd
