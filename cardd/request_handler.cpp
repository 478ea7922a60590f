/*
 * Turns one request into a finished answer or a piece of card work, without calling the card
 * itself. Handle runs a chain of checks in which the first to fail decides the answer: Host,
 * target, origin, path, method, then the body. For card work the outcome comes back later, through
 * Finish for a single answer or EventStreamHead and EventText for a stream. The methods are const
 * and keep nothing between calls, so the origin has to be passed in again each time.
 */
#include "request_handler.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "request_target.h"

namespace cardd {
namespace {

using Json = nlohmann::json;

enum class Endpoint { kCard, kQrCode, kMessage, kHealth, kEvents };

struct Route {
  std::string_view path;
  std::string_view method;
  Endpoint endpoint;
  bool holderData;  // answered only to a configured origin
};

constexpr Route kRoutes[] = {
    {"/v1/card", "POST", Endpoint::kCard, true},
    {"/v1/qr", "POST", Endpoint::kQrCode, true},
    {"/v1/events", "GET", Endpoint::kEvents, true},
    {"/v1/message", "POST", Endpoint::kMessage, false},
    {"/v1/health", "GET", Endpoint::kHealth, false},
};

constexpr const char* kPreflightMaxAgeSeconds = "600";
// How long a read may wait for a card to be laid on; a read that does not
// wait sends no wait_ms.
constexpr uint32_t kMinWaitMs = 1;
constexpr uint32_t kMaxWaitMs = 60000;

// The match is exact: a path of /v1/card/ gives nullptr, which Handle answers with 404. The
// pointer stays valid because the table is static.
const Route* FindRoute(std::string_view path) {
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
  // Every 503 says "busy" (the reader or the service is taken): try again in a second.
  if (reply.status == 503) answer.headers.emplace_back("Retry-After", "1");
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

// The member as a whole number within [low, high]; absent leaves value as it is.
bool ReadInteger(const Json& object, const char* name, int64_t low, int64_t high, int64_t* value) {
  const auto member = object.find(name);
  if (member == object.end()) return true;
  // The parser keeps 5 as unsigned, -5 as signed and 5.0 as a float, which is refused. The
  // unsigned value is compared before its cast, since one above the int64_t maximum would turn
  // negative. This comparison needs a high that is not negative.
  if (member->is_number_unsigned()) {
    const auto number = member->get<uint64_t>();
    if (number > static_cast<uint64_t>(high)) return false;
    *value = static_cast<int64_t>(number);
  } else if (member->is_number_integer()) {
    *value = member->get<int64_t>();
  } else {
    return false;
  }
  // The value is already overwritten when this fails: a wait_ms of 0 is stored, then refused for
  // being below 1. Callers must not use it after false.
  return *value >= low && *value <= high;
}

bool ReadInt32(const Json& object, const char* name, int32_t* value) {
  // Works on a copy, so an absent member leaves the caller's default and a refused one does not
  // disturb it.
  int64_t number = *value;
  if (!ReadInteger(object, name, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &number))
    return false;
  *value = static_cast<int32_t>(number);
  return true;
}

HttpAnswer BadJson(std::string_view what) { return Error(400, "bad_json", what); }

}  // namespace

// Without these headers a browser keeps the answer from a page of another origin. The origin is
// echoed instead of a wildcard, so Vary tells caches that the answer differs by Origin.
void RequestHandler::AddCorsHeaders(HttpAnswer* answer, std::optional<std::string_view> origin) const {
  if (!origin || !origins_.Allows(*origin)) return;
  answer->headers.emplace_back("Access-Control-Allow-Origin", std::string(*origin));
  answer->headers.emplace_back("Vary", "Origin");
  // A page reads only the headers it is shown: "busy" says when to try again.
  answer->headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
}

Decision RequestHandler::Handle(const HttpRequestView& request) const {
  Decision decision;
  HttpAnswer& answer = decision.answer;
  RequestTarget target;
  if (!request.host) {
    answer = Error(400, "bad_request", "an HTTP/1.1 request must name its Host");
  } else if (!ParseRequestTarget(request.target, &target)) {
    // An authority inside the target wins over the Host header. The argument of value_or is
    // evaluated in either case, so the test for a missing Host must come first.
    answer = Error(400, "bad_request", "the target must be a path, or an http URL of this service");
  } else if (!IsLoopbackHost(target.authority.value_or(*request.host), port_)) {
    // Returns past AddCorsHeaders, so even an allowed origin gets no CORS headers with this
    // refusal.
    return {Error(403, "host_not_allowed", "the Host header must name 127.0.0.1 or localhost with the service's port"),
            std::nullopt};
  } else if (request.origin && !origins_.Allows(*request.origin)) {
    return {Error(403, "origin_not_allowed", "this web origin is not allowed to use the card service"), std::nullopt};
  } else if (const Route* route = FindRoute(target.path); route == nullptr) {
    answer = Error(404, "not_found", "no such endpoint");
  } else if (request.method == "OPTIONS") {
    // A preflight arrives as OPTIONS, so it is answered before the method is compared with the
    // route's. For /v1/card, Allow reads "POST, OPTIONS".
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
    // A browser always sends Origin with a POST and with a cross-origin
    // EventSource; without one this is not a page of a configured origin.
    answer = Error(403, "origin_required", "holder data is given only to a configured web origin");
  } else {
    Json body;
    // GET routes count as valid without parsing; their body stays null and their cases do not look
    // at it.
    const bool isObject = route->method != "POST" || ParseObject(request.body, &body);
    switch (route->endpoint) {
      case Endpoint::kCard: {
        int64_t waitMs = 0;
        if (!isObject) {
          answer = BadJson("the body must be empty or a JSON object");
        } else if (!ReadInteger(body, "wait_ms", kMinWaitMs, kMaxWaitMs, &waitMs)) {
          answer = BadJson("wait_ms must be a whole number of milliseconds from " + std::to_string(kMinWaitMs) + " to " +
                           std::to_string(kMaxWaitMs));
        } else if (body.contains("wait_ms")) {
          // A given wait_ms has passed the range check: 5000 lets the work wait five seconds for a
          // card. Without the member, the read below has busyWait to get its turn.
          decision.work = CardWork{CardWork::Kind::kWaitForCard, 0, std::chrono::milliseconds(waitMs)};
        } else {
          decision.work = CardWork{CardWork::Kind::kReadCard, 0, settings_.busyWait};
        }
        break;
      }
      case Endpoint::kQrCode: {
        int32_t scanParam = CARD_QR_SCAN_PARAM;
        if (!isObject) {
          answer = BadJson("the body must be empty or a JSON object");
        } else if (!ReadInt32(body, "scan_param", &scanParam)) {
          answer = BadJson("scan_param must be a 32-bit integer");
        } else {
          decision.work = CardWork{CardWork::Kind::kReadQrCode, scanParam, settings_.busyWait};
        }
        break;
      }
      case Endpoint::kMessage: {
        int32_t code = 0;
        // Unlike scan_param, code has no default. ReadInt32 accepts an absent member and would
        // leave 0, so its presence is tested first.
        if (!isObject || !body.contains("code") || !ReadInt32(body, "code", &code)) {
          answer = BadJson("the body must be a JSON object with a 32-bit integer \"code\"");
        } else {
          answer = FromReply(answers_.Message(code));
        }
        break;
      }
      case Endpoint::kHealth:
        answer = FromReply(answers_.Health());
        break;
      case Endpoint::kEvents:
        decision.work = CardWork{CardWork::Kind::kEvents, 0, std::chrono::milliseconds(0)};
        break;
    }
  }
  // When work is set, this answer is not the one sent; Finish and EventStreamHead build their own
  // and add the headers there.
  AddCorsHeaders(&answer, request.origin);
  return decision;
}

HttpAnswer RequestHandler::Finish(const CardWork& work, const CardOutcome& outcome,
                                  std::optional<std::string_view> origin) const {
  // A plain read and a waiting read share one form of answer; only the QR code has another.
  HttpAnswer answer =
      FromReply(work.kind == CardWork::Kind::kReadQrCode ? answers_.QrCode(outcome) : answers_.Card(outcome));
  AddCorsHeaders(&answer, origin);
  return answer;
}

HttpAnswer RequestHandler::EventStreamHead(std::optional<std::string_view> origin) const {
  HttpAnswer answer;
  answer.headers.emplace_back("Content-Type", "text/event-stream; charset=utf-8");
  AddCorsHeaders(&answer, origin);
  return answer;
}

std::string RequestHandler::EventText(common::CardEvent event, const CardOutcome& outcome) const {
  // The blank line ends the event. A removal has no card data, so the outcome is not looked at.
  if (event == common::CardEvent::kRemoved) return "event: removed\ndata: {}\n\n";
  const Reply reply = answers_.Card(outcome);
  // Both must hold: a reply with status 200 but a card code other than 0 goes out as read_failed,
  // with its JSON as the data.
  const bool read = reply.status == 200 && outcome.code == 0;
  return std::string("event: ") + (read ? "card" : "read_failed") + "\ndata: " + reply.json + "\n\n";
}

HttpAnswer RequestHandler::Refuse(int status, std::string_view word, std::string_view message,
                                  std::optional<std::string_view> origin) const {
  // The CORS headers go on refusals too, so a page of an allowed origin can read the error and,
  // with a 503, Retry-After.
  HttpAnswer answer = Error(status, word, message);
  AddCorsHeaders(&answer, origin);
  return answer;
}

}  // namespace cardd
