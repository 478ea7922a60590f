// Who gets an answer: the Host header must name the loopback service (a page
// whose name was re-pointed at 127.0.0.1 gets nothing), a browser's origin must
// be configured letter for letter, holder data needs an origin at all, and
// the CORS and Private Network Access preflights are answered to allowed
// origins only. A refused request never reaches the card.
#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::HttpReply;
using carddtest::Request;
using carddtest::SampleProfile;

constexpr const char* kApp = "https://counter.example.gov.cn";
constexpr const char* kLocalApp = "http://127.0.0.1:8080";

class Access : public ::testing::Test {
 protected:
  Access() : service_(SampleProfile("city-card-open.json"), Options()) {}

  static CardService::Options Options() {
    CardService::Options options;
    options.origins = {kApp, kLocalApp};
    return options;
  }

  HttpReply ReadCard(const std::string& origin, const std::string& host = "") {
    return Exchange(service_.port(), Request("POST", "/v1/card", service_.port(), origin, "", host));
  }

  std::string Port() const { return std::to_string(service_.port()); }

  CardService service_;
};

void ExpectRefusedWithoutData(const HttpReply& reply, const std::string& error) {
  EXPECT_EQ(reply.status, 403);
  EXPECT_NE(reply.body.find("\"error\":\"" + error + "\""), std::string::npos) << reply.body;
  EXPECT_EQ(reply.body.find("310104197603150037"), std::string::npos);
  EXPECT_FALSE(reply.has("access-control-allow-origin"));
}

TEST_F(Access, HostMustNameTheLoopbackServiceWithItsPort) {
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + Port(), "localhost:" + Port(), "LocalHost:" + Port()}) {
    const auto reply = ReadCard(kApp, host);
    EXPECT_EQ(reply.status, 200) << host;
    EXPECT_NE(reply.body.find("310104197603150037"), std::string::npos) << host;
  }
  for (const std::string& host : std::vector<std::string>{"rebind.example:" + Port(), "127.0.0.1", "localhost", "127.0.0.1:1" + Port(),
                                 "127.0.0.2:" + Port(), "localhost.:" + Port(), "[::1]:" + Port(),
                                 "127.0.0.1:" + Port() + "@evil.example", ""}) {
    ExpectRefusedWithoutData(ReadCard(kApp, host.empty() ? " " : host), "host_not_allowed");
  }
  EXPECT_FALSE(service_.FindLogLine({"POST /v1/card", "status=403", "code=-"}).empty());
  // No Host at all is not HTTP/1.1: a bad request, which the page may read.
  const auto noHost = Exchange(service_.port(), "POST /v1/card HTTP/1.1\r\nOrigin: " + std::string(kApp) +
                                                    "\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(noHost.status, 400);
  EXPECT_NE(noHost.body.find("\"error\":\"bad_request\""), std::string::npos);
  EXPECT_EQ(noHost.header("access-control-allow-origin"), kApp);
}

// An absolute-form target names the service itself; its authority then
// stands in for the Host header (which must still be sent).
TEST_F(Access, AbsoluteTargetIsCheckedAsTheHostIs) {
  struct Case {
    std::string target;
    std::string host;
    int status;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + Port() + "/v1/health", "127.0.0.1:" + Port(), 200},
      {"HTTP://localhost:" + Port() + "/v1/health?x=1", "127.0.0.1:" + Port(), 200},
      // The Host header cannot vouch for another authority, nor the other way round.
      {"http://rebind.example:" + Port() + "/v1/health", "127.0.0.1:" + Port(), 403},
      {"http://127.0.0.1:" + Port() + "/v1/health", "rebind.example:" + Port(), 200},
      {"http://user@127.0.0.1:" + Port() + "/v1/health", "127.0.0.1:" + Port(), 403},
      {"https://127.0.0.1:" + Port() + "/v1/health", "127.0.0.1:" + Port(), 400},
      {"http:///v1/health", "127.0.0.1:" + Port(), 400},
      {"127.0.0.1:" + Port(), "127.0.0.1:" + Port(), 400},
  };
  for (const Case& c : cases) {
    const auto reply = Exchange(service_.port(), "GET " + c.target + " HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n");
    EXPECT_EQ(reply.status, c.status) << c.target << " with Host " << c.host;
  }
  EXPECT_EQ(Exchange(service_.port(), "GET http://127.0.0.1:" + Port() + "/v1/health HTTP/1.1\r\n\r\n").status, 400);
}

TEST_F(Access, OnlyConfiguredOriginsLetterForLetter) {
  for (const char* origin : {kApp, kLocalApp}) {
    const auto reply = ReadCard(origin);
    EXPECT_EQ(reply.status, 200) << origin;
    EXPECT_EQ(reply.header("access-control-allow-origin"), origin);
    EXPECT_EQ(reply.header("vary"), "Origin");
  }
  for (const char* origin :
       {"https://evil.example", "http://counter.example.gov.cn", "https://counter.example.gov.cn:443",
        "https://counter.example.gov.cn/", "https://COUNTER.example.gov.cn", "https://counter.example.gov.cn.evil.example",
        "https://x.counter.example.gov.cn", "http://127.0.0.1:80", "http://localhost:8080", "null", "*"}) {
    ExpectRefusedWithoutData(ReadCard(origin), "origin_not_allowed");
  }
  // Refused before the card is read: no card result code in the log.
  EXPECT_FALSE(service_.FindLogLine({"origin=https://evil.example", "status=403", "code=-"}).empty());
}

TEST_F(Access, HolderDataNeedsAnOriginButAMessageDoesNot) {
  ExpectRefusedWithoutData(ReadCard(""), "origin_required");
  ExpectRefusedWithoutData(Exchange(service_.port(), Request("POST", "/v1/qr", service_.port())), "origin_required");
  EXPECT_EQ(Exchange(service_.port(), Request("GET", "/v1/health", service_.port())).status, 200);
  // A page of another origin gets not even a message.
  ExpectRefusedWithoutData(
      Exchange(service_.port(), Request("POST", "/v1/message", service_.port(), "https://evil.example", "{\"code\":0}")),
      "origin_not_allowed");
}

std::string Preflight(uint16_t port, const std::string& origin, bool privateNetwork) {
  return "OPTIONS /v1/card HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: " + origin +
         "\r\nAccess-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n" +
         (privateNetwork ? "Access-Control-Request-Private-Network: true\r\n" : "") + "\r\n";
}

TEST_F(Access, PreflightsAreAnsweredToAllowedOriginsOnly) {
  const auto allowed = Exchange(service_.port(), Preflight(service_.port(), kApp, true));
  EXPECT_EQ(allowed.status, 204);
  EXPECT_FALSE(allowed.has("content-length"));  // a 204 has no content to measure
  EXPECT_EQ(allowed.header("access-control-allow-origin"), kApp);
  EXPECT_EQ(allowed.header("access-control-allow-methods"), "POST");
  EXPECT_EQ(allowed.header("access-control-allow-headers"), "Content-Type");
  EXPECT_EQ(allowed.header("access-control-allow-private-network"), "true");

  const auto plainCors = Exchange(service_.port(), Preflight(service_.port(), kApp, false));
  EXPECT_EQ(plainCors.status, 204);
  EXPECT_FALSE(plainCors.has("access-control-allow-private-network"));

  const auto other = Exchange(service_.port(), Preflight(service_.port(), "https://evil.example", true));
  EXPECT_EQ(other.status, 403);
  EXPECT_FALSE(other.has("access-control-allow-origin"));
  EXPECT_FALSE(other.has("access-control-allow-private-network"));
}

}  // namespace
