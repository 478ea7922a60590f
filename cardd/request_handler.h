// Everything the service decides about one HTTP request, apart from the
// transport: who may ask (Host, Origin), CORS and Private Network Access
// preflights, routing, the JSON body, and the headers of the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access_policy.h"
#include "card_endpoints.h"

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

class RequestHandler {
 public:
  RequestHandler(CardEndpoints& endpoints, OriginAllowlist origins, uint16_t port)
      : endpoints_(endpoints), origins_(std::move(origins)), port_(port) {}

  // The port the Host header must name; set once the listener is bound
  // (a configured port 0 becomes the one the system chose).
  void SetPort(uint16_t port) { port_ = port; }

  HttpAnswer Handle(const HttpRequestView& request);

 private:
  CardEndpoints& endpoints_;
  OriginAllowlist origins_;
  uint16_t port_;
};

}  // namespace cardd
