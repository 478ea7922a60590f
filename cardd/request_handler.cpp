#include "request_handler.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace cardd {
namespace {

using Json = nlohmann::json;

enum class Endpoint { kCard, kQrCode, kMessage, kHealth };

struct Route {
  std::string_view path;
  std::string_view method;
  Endpoint endpoint;
  bool holderData;  // answered only to a configured origin
};

constexpr Route kRoutes[] = {
    {"/v1/card", "POST", Endpoint::kCard, true},
    {"/v1/qr", "POST", Endpoint::kQrCode, true},
    {"/v1/message", "POST", Endpoint::kMessage, false},
    {"/v1/health", "GET", Endpoint::kHealth, false},
};

constexpr int32_t kDefaultScanParam = 20;
constexpr const char* kPreflightMaxAgeSeconds = "600";

const Route* FindRoute(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  for (const Route& route : kRoutes) {
    if (route.path == path) return &route;
  }
  return nullptr;
}

HttpAnswer FromReply(Reply reply) {
  HttpAnswer answer;
  answer.status = reply.status;
  answer.body = std::move(reply.json);
  answer.cardCode = reply.cardCode;
  if (reply.retryLater) answer.headers.emplace_back("Retry-After", "1");
  return answer;
}

HttpAnswer Error(int status, std::string_view word, std::string_view message) {
  return FromReply(ErrorReply(status, word, message));
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// An empty body stands for {}; anything else must be one JSON object.
bool ParseObject(std::string_view body, Json* object) {
  if (IsBlank(body)) {
    *object = Json::object();
    return true;
  }
  *object = Json::parse(body, nullptr, false);
  return object->is_object();
}

bool ReadInt32(const Json& object, const char* name, int32_t* value) {
  const auto member = object.find(name);
  if (member == object.end()) return false;
  if (member->is_number_unsigned()) {
    const auto number = member->get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    *value = static_cast<int32_t>(number);
    return true;
  }
  if (!member->is_number_integer()) return false;
  const auto number = member->get<int64_t>();
  if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

HttpAnswer BadJson(std::string_view what) { return Error(400, "bad_json", what); }

}  // namespace

HttpAnswer RequestHandler::Handle(const HttpRequestView& request) {
  if (!request.host || !IsLoopbackHost(*request.host, port_)) {
    return Error(403, "host_not_allowed", "the Host header must name 127.0.0.1 or localhost with the service's port");
  }
  if (request.origin && !origins_.Allows(*request.origin)) {
    return Error(403, "origin_not_allowed", "this web origin is not allowed to use the card service");
  }

  const Route* route = FindRoute(request.target);
  HttpAnswer answer;
  if (route == nullptr) {
    answer = Error(404, "not_found", "no such endpoint");
  } else if (request.method == "OPTIONS") {
    answer.status = 204;
    answer.headers.emplace_back("Allow", std::string(route->method) + ", OPTIONS");
    if (request.origin) {
      answer.headers.emplace_back("Access-Control-Allow-Methods", std::string(route->method));
      answer.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
      answer.headers.emplace_back("Access-Control-Max-Age", kPreflightMaxAgeSeconds);
      if (request.requestsPrivateNetwork) answer.headers.emplace_back("Access-Control-Allow-Private-Network", "true");
    }
  } else if (request.method != route->method) {
    answer = Error(405, "method_not_allowed", "use " + std::string(route->method) + " for this endpoint");
    answer.headers.emplace_back("Allow", std::string(route->method) + ", OPTIONS");
  } else if (route->holderData && !request.origin) {
    // A browser always sends Origin with a POST; without one this is not a
    // page of a configured origin.
    answer = Error(403, "origin_required", "holder data is given only to a configured web origin");
  } else {
    Json body;
    switch (route->endpoint) {
      case Endpoint::kCard:
        answer = ParseObject(request.body, &body) ? FromReply(endpoints_.ReadCard())
                                                  : BadJson("the body must be empty or a JSON object");
        break;
      case Endpoint::kQrCode: {
        int32_t scanParam = kDefaultScanParam;
        if (!ParseObject(request.body, &body)) {
          answer = BadJson("the body must be empty or a JSON object");
        } else if (body.contains("scan_param") && !ReadInt32(body, "scan_param", &scanParam)) {
          answer = BadJson("scan_param must be a 32-bit integer");
        } else {
          answer = FromReply(endpoints_.ReadQrCode(scanParam));
        }
        break;
      }
      case Endpoint::kMessage: {
        int32_t code = 0;
        if (!ParseObject(request.body, &body) || !ReadInt32(body, "code", &code)) {
          answer = BadJson("the body must be a JSON object with a 32-bit integer \"code\"");
        } else {
          answer = FromReply(endpoints_.Message(code));
        }
        break;
      }
      case Endpoint::kHealth:
        answer = FromReply(endpoints_.Health());
        break;
    }
  }
  if (request.origin) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(*request.origin));
    answer.headers.emplace_back("Vary", "Origin");
  }
  return answer;
}

}  // namespace cardd
