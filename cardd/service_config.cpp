#include "service_config.h"

#include <filesystem>

#include "config_file.h"
#include "profile_file.h"

namespace cardd {
namespace {

using namespace common::config;

// One line of the file; the Linux profile reader takes lines of up to 1023 characters.
constexpr uint32_t kValueSize = 1024;
constexpr size_t kMaxOrigins = 64;

struct Source {
  std::string file;
  std::string Read(const char* key) const {
    char value[kValueSize] = {};
    plat::ReadProfileString(kConfigSection, key, "", value, sizeof value, file.c_str());
    return value;
  }
};

// Whole decimal numbers only: "80x" or "-1" is a mistake, not 80 or 0.
bool ParseNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t* out) {
  // Nine digits give at most 999999999, which fits 32 bits, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

bool ReadNumber(const Source& source, const char* key, uint32_t low, uint32_t high, uint32_t* out,
                std::string* error) {
  const std::string text = source.Read(key);
  // An empty value counts as not set: out keeps what the caller put there, which is the default.
  if (text.empty()) return true;
  if (ParseNumber(text, low, high, out)) return true;
  *error = std::string(kConfigSection) + "." + key + ": \"" + text + "\" is not a whole number from " +
           std::to_string(low) + " to " + std::to_string(high);
  return false;
}

bool IsHostCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

bool IsIpv6Character(char c) { return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9') || c == ':' || c == '.'; }

}  // namespace

bool IsWellFormedOrigin(const std::string& origin) {
  std::string rest;
  std::string defaultPort;
  if (origin.rfind("http://", 0) == 0) {
    rest = origin.substr(7);
    defaultPort = "80";
  } else if (origin.rfind("https://", 0) == 0) {
    rest = origin.substr(8);
    defaultPort = "443";
  } else {
    return false;
  }
  size_t i = 0;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    // A close of 1 means "[]", an address with nothing in it.
    if (close == std::string::npos || close == 1) return false;
    for (size_t k = 1; k < close; ++k) {
      if (!IsIpv6Character(rest[k])) return false;
    }
    i = close + 1;
  } else {
    while (i < rest.size() && IsHostCharacter(rest[i])) ++i;
    if (i == 0) return false;
  }
  if (i == rest.size()) return true;
  if (rest[i] != ':') return false;
  const std::string port = rest.substr(i + 1);
  uint32_t value = 0;
  // Browsers leave out the scheme's own port and never write a leading zero.
  return ParseNumber(port, 1, 65535, &value) && port[0] != '0' && port != defaultPort;
}

bool LoadServiceConfig(const std::string& path, ServiceConfig* config, std::string* error) {
  Source source;
  if (!path.empty()) {
    std::error_code failed;
    const auto absolute = std::filesystem::absolute(path, failed);
    if (failed || !std::filesystem::is_regular_file(absolute, failed)) {
      *error = path + ": no such file";
      return false;
    }
    source.file = absolute.string();
  } else {
    source.file =
        common::ConfigFileName(common::ChooseConfigCopy(kConfigSection, {kServicePortKey, kServiceOriginsKey}));
  }

  uint32_t port = config->port;
  if (!ReadNumber(source, kServicePortKey, 0, 65535, &port, error)) return false;
  config->port = static_cast<uint16_t>(port);
  if (!ReadNumber(source, kServiceBusyWaitKey, 0, 60000, &config->busyWaitMs, error)) return false;
  if (!ReadNumber(source, kServiceRequestTimeoutKey, 100, 600000, &config->requestTimeoutMs, error)) return false;

  config->allowedOrigins.clear();
  const std::string list = source.Read(kServiceOriginsKey);
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = list.find_first_of(" ,\t", start);
    const std::string origin = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? list.size() : end + 1;
    if (origin.empty()) continue;
    if (!IsWellFormedOrigin(origin)) {
      *error = std::string(kConfigSection) + "." + kServiceOriginsKey + ": \"" + origin +
               "\" is not an origin as a browser sends it (scheme://host[:port], lower case, no path)";
      return false;
    }
    if (config->allowedOrigins.size() == kMaxOrigins) {
      *error = std::string(kConfigSection) + "." + kServiceOriginsKey + ": more than " +
               std::to_string(kMaxOrigins) + " origins";
      return false;
    }
    config->allowedOrigins.push_back(origin);
  }
  return true;
}

}  // namespace cardd
