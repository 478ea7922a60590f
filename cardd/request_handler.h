// Everything the service decides about one HTTP request, apart from the
// transport: who may ask (Host, Origin), CORS and Private Network Access
// preflights, routing, the JSON body, and the answer's headers. A request
// that needs the card is handed back as card work, answered later from what
// the card worker gave.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access_policy.h"
#include "card_answers.h"
#include "card_outcome.h"
#include "card_watch.h"

namespace cardd {

struct HttpRequestView {
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> requestMethod;  // Access-Control-Request-Method
  bool requestsPrivateNetwork = false;             // Access-Control-Request-Private-Network: true
  std::string_view body;
};

struct HttpAnswer {
  int status = 200;
  std::string body;  // JSON, or empty for a preflight
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<int32_t> cardCode;
};

// What a request needs of the card, and the time it may take to get it.
struct CardWork {
  enum class Kind {
    kReadCard,     // one read; it must start within `within` (busy_wait_ms)
    kReadQrCode,   // the same for a QR code
    kWaitForCard,  // reads until a card is there, for at most `within`
    kEvents,       // a stream of card events
  };
  Kind kind = Kind::kReadCard;
  int32_t scanParam = 0;
  std::chrono::milliseconds within{0};
};

struct Decision {
  HttpAnswer answer;             // the answer, unless there is card work
  std::optional<CardWork> work;  // answered once the work is done
};

class RequestHandler {
 public:
  struct Settings {
    std::chrono::milliseconds busyWait{3000};  // how long a read may wait for its turn
  };

  RequestHandler(const CardAnswers& answers, OriginAllowlist origins, uint16_t port, const Settings& settings)
      : answers_(answers), origins_(std::move(origins)), port_(port), settings_(settings) {}

  // The port the Host header must name; set once the listener is bound
  // (a configured port 0 becomes the one the system chose).
  void SetPort(uint16_t port) { port_ = port; }

  Decision Handle(const HttpRequestView& request) const;

  // The answer to card work from what the card worker gave.
  HttpAnswer Finish(const CardWork& work, const CardOutcome& outcome, std::optional<std::string_view> origin) const;
  // The head of an event stream.
  HttpAnswer EventStreamHead(std::optional<std::string_view> origin) const;
  // One event of a stream: its name and data, as Server-Sent Events frame them.
  std::string EventText(common::CardEvent event, const CardOutcome& outcome) const;
  // A refusal: {"error": word, "message": ...}; a 503 carries Retry-After.
  HttpAnswer Refuse(int status, std::string_view word, std::string_view message,
                    std::optional<std::string_view> origin) const;

 private:
  // The CORS headers, for an allowed origin only.
  void AddCorsHeaders(HttpAnswer* answer, std::optional<std::string_view> origin) const;

  const CardAnswers& answers_;
  OriginAllowlist origins_;
  uint16_t port_;
  Settings settings_;
};

}  // namespace cardd
