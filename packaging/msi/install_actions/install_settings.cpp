#include "install_settings.h"

#include "ini_template.h"
#include "service_config.h"

namespace install {
namespace {

bool IsPort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Origins separated by blanks or commas, as the service reads them; the first
// that it would refuse, or empty.
std::string FirstBadOrigin(const std::string& list) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(" ,", start);
    if (end == std::string::npos) end = list.size();
    const std::string origin = list.substr(start, end - start);
    if (!origin.empty() && !cardd::IsWellFormedOrigin(origin)) return origin;
    start = end + 1;
  }
  return {};
}

void ReplaceToken(std::string* text, const std::string& token, const std::string& value) {
  const size_t at = text->find(token);
  if (at != std::string::npos) text->replace(at, token.size(), value);
}

}  // namespace

std::string CheckSettings(const Settings& settings) {
  const std::string& port = settings[0];
  const std::string& origins = settings[1];
  const std::string& backend = settings[2];
  const std::string& standIn = settings[3];
  for (size_t i = 0; i < settings.size(); ++i) {
    // One line per key in the file: a line break would start another key.
    if (settings[i].find_first_of("\r\n") != std::string::npos) {
      return std::string(kSettingNames[i]) + ": a value of one line is needed";
    }
  }
  if (!IsPort(port)) return "PORT: \"" + port + "\" is not a port number from 1 to 65535";
  const std::string bad = FirstBadOrigin(origins);
  if (!bad.empty()) {
    return "ALLOWED_ORIGINS: \"" + bad +
           "\" is not an origin as a browser sends it (scheme://host[:port], lower case, no path)";
  }
  if (backend != "pcsc" && backend != "simulator" && backend != "none") {
    return "DEVICE_BACKEND: \"" + backend + "\" is not one of pcsc, simulator, none";
  }
  if (standIn != "0" && standIn != "1") return "STANDIN: \"" + standIn + "\" is not 0 or 1";
  return {};
}

std::string RenderIni(const Settings& settings) {
  std::string text = kIniTemplate;
  ReplaceToken(&text, kPortToken, settings[0]);
  ReplaceToken(&text, kOriginsToken, settings[1]);
  ReplaceToken(&text, kBackendToken, settings[2]);
  return text;
}

}  // namespace install
