// The card service for web pages: its configuration, whether it answers on
// its port, its version, and whether any web page may read. Many counters use
// no web application, so a service that is not running is only a warning.
#include <nlohmann/json.hpp>
#include <string>

#include "chain.h"
#include "config_keys.h"
#include "service_config.h"
#include "service_probe.h"

namespace cardread::diagnosis {

namespace config = common::config;

// Goes from configuration to port to answer to origins and returns at the first problem. A bad key
// or a foreign program on the port is a fault; a silent port or an empty origin list is only a
// warning.
LinkReport CheckCardService() {
  LinkReport r{Link::kCardService};
  cardd::ServiceConfig settings;
  std::string error;
  if (!cardd::LoadServiceConfig("", &settings, &error)) {
    r.verdict = Verdict::kFault;
    r.found = error;
    r.advice = "Correct the key: the card service does not start with it.";
    return r;
  }
  const std::string where = "127.0.0.1:" + std::to_string(settings.port);
  const ProbeAnswer answer = GetFromLoopback(settings.port, "/v1/health");
  // Tested before the status, which is 0 both when nothing connected and when the answer was not
  // HTTP.
  if (!answer.connected) {
    r.verdict = Verdict::kWarning;
    r.found = "nothing answers on " + where;
    r.advice = "Start the card service (cardd) if web pages are to read the card; without web pages nothing is missing.";
    return r;
  }
  // With exceptions turned off, a body that is not JSON gives a discarded value, for which
  // is_object() is false, so the test below catches it.
  const nlohmann::json health = nlohmann::json::parse(answer.body, nullptr, false);
  // The order matters: on a const object, operator[] may be used only for a key that exists, so
  // contains() comes before it, and is_string() keeps get() further down from throwing.
  if (answer.status != 200 || !health.is_object() || !health.contains("version") || !health["version"].is_string()) {
    r.verdict = Verdict::kFault;
    r.found = "something other than the card service answers on " + where +
              (answer.status == 0 ? " (not HTTP)" : " (HTTP " + std::to_string(answer.status) + ")");
    r.advice = "Give the card service another port in [" + std::string(config::kServiceSection) + "] " +
               config::kServicePortKey + ", or stop the program that holds this one.";
    return r;
  }
  r.found = "cardd " + health["version"].get<std::string>() + " answers on " + where;
  if (settings.allowedOrigins.empty()) {
    r.verdict = Verdict::kWarning;
    // Added to the version text, so the report still shows that the service itself answers.
    r.found += "; no web origin is allowed";
    r.advice = "List the web application's origin in [" + std::string(config::kServiceSection) + "] " +
               config::kServiceOriginsKey + " (scheme://host[:port]) and restart the service; until then no web page can read.";
    return r;
  }
  r.found += "; allowed origins:";
  for (const std::string& origin : settings.allowedOrigins) r.found += " " + origin;
  return r;
}

}  // namespace cardread::diagnosis
