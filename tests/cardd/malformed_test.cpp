// Requests that are too large, too slow, of the wrong method or with a body
// that is not the JSON asked for: each gets an error answer, and the service
// goes on serving the next client.
#include <array>
#include <functional>
#include <thread>

#include <boost/asio.hpp>

#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;
using carddtest::SampleProfile;
using namespace std::chrono_literals;

constexpr const char* kApp = "https://counter.example.gov.cn";

// Each test gets a service of its own, but all requests within one test go to the same one, so
// damage done by one bad request shows in those after it.
class Malformed : public ::testing::Test {
 protected:
  Malformed() : service_(SampleProfile("city-card-open.json"), Options()) {}

  static CardService::Options Options() {
    CardService::Options options;
    options.origins = {kApp};
    // Short, so that the cases ending in a timeout finish quickly, and far below the 5 s the tests
    // wait for an answer.
    options.limits.requestTime = 400ms;
    return options;
  }

  // Reads a card rather than asking for health, so the path through the card worker is shown to
  // work too.
  void ExpectStillServing() {
    const auto reply = Exchange(service_.port(), Request("POST", "/v1/card", service_.port(), kApp));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("310104197603150037"), std::string::npos);
  }

  // Leaves the head open: callers add more fields and then the empty line that ends it. The case
  // of a head that never ends sends it just as it is.
  std::string Head(const std::string& requestLine) const {
    return requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(service_.port()) + "\r\nOrigin: " + kApp + "\r\n";
  }

  CardService service_;
};

struct BadRequest {
  const char* what;
  std::string bytes;
  int status;
  const char* error;
  // Sent by the allowed page, and its Origin line among the bytes read before
  // the refusal: the page reads the answer.
  bool pageReads = true;
};

// The allowed origin in an answer depends on who asked, so Vary has to keep a cache from giving
// one page's answer to another. Retry-After is not among the headers a script may read across
// origins unless it is exposed.
void ExpectReadableBy(const carddtest::HttpReply& reply, const std::string& origin, const std::string& what) {
  EXPECT_EQ(reply.header("access-control-allow-origin"), origin) << what;
  EXPECT_EQ(reply.header("vary"), "Origin") << what;
  EXPECT_EQ(reply.header("access-control-expose-headers"), "Retry-After") << what;
}

TEST_F(Malformed, EachGetsAnErrorAndTheServiceKeepsServing) {
  const uint16_t port = service_.port();
  std::string manyFields = Head("GET /v1/health HTTP/1.1");
  // The 80 fields come to only about 1200 bytes, well under the 8 KiB for a head, so it is their
  // number that gets the request refused.
  for (int i = 0; i < 80; ++i) manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
  // The chunk size 2000 is hexadecimal for the 8192 bytes that follow; no length is announced
  // there, so the limit has to act on what arrives. 2147483648 is one more than a signed 32-bit
  // code can hold. The bytes that are not HTTP are given with their length of 15, because they
  // contain zeros at which a plain C string would end.
  const BadRequest cases[] = {
      {"body over the limit", Request("POST", "/v1/message", port, kApp, std::string(8192, ' ')), 413, "too_large"},
      {"chunked body over the limit",
       Head("POST /v1/message HTTP/1.1") + "Transfer-Encoding: chunked\r\n\r\n2000\r\n" + std::string(8192, ' ') +
           "\r\n0\r\n\r\n",
       413, "too_large"},
      {"header over the limit", Head("GET /v1/health HTTP/1.1") + "X-Pad: " + std::string(9000, 'a') + "\r\n\r\n", 431,
       "too_large"},
      // Its Origin line comes after the 8 KiB: read or not, as the bytes arrive.
      {"target over the limit", Head("GET /v1/health?" + std::string(9000, 'a') + " HTTP/1.1") + "\r\n", 431,
       "too_large", false},
      {"too many header fields", manyFields + "\r\n", 431, "too_many_headers"},
      {"read with GET", Request("GET", "/v1/card", port, kApp), 405, "method_not_allowed"},
      {"health with DELETE", Request("DELETE", "/v1/health", port, kApp), 405, "method_not_allowed"},
      {"unknown endpoint", Request("POST", "/v1/photo", port, kApp), 404, "not_found"},
      {"garbage JSON", Request("POST", "/v1/message", port, kApp, "{code: -200006"), 400, "bad_json"},
      {"JSON that is no object", Request("POST", "/v1/card", port, kApp, "[1]"), 400, "bad_json"},
      {"code as text", Request("POST", "/v1/message", port, kApp, R"({"code":"-200006"})"), 400, "bad_json"},
      {"code past 32 bits", Request("POST", "/v1/message", port, kApp, R"({"code":2147483648})"), 400, "bad_json"},
      {"code as a fraction", Request("POST", "/v1/message", port, kApp, R"({"code":1.5})"), 400, "bad_json"},
      {"scan parameter as text", Request("POST", "/v1/qr", port, kApp, R"({"scan_param":"20"})"), 400, "bad_json"},
      {"bytes that are not HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400,
       "bad_request", false},
      {"two Host fields", Head("GET /v1/health HTTP/1.1") + "Host: evil.example\r\n\r\n", 400, "bad_request"},
      {"head that never ends", Head("POST /v1/card HTTP/1.1"), 408, "timeout"},
      {"body shorter than announced", Head("POST /v1/message HTTP/1.1") + "Content-Length: 100\r\n\r\n{\"code\"", 408,
       "timeout"},
  };
  for (const BadRequest& c : cases) {
    // The 5 s leave room for the service's own 408 after 400 ms, so a timeout seen here is its
    // answer and not the test giving up.
    const auto reply = Exchange(port, c.bytes, 5s);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_NE(reply.body.find(std::string("\"error\":\"") + c.error + "\""), std::string::npos)
        << c.what << ": " << reply.body;
    if (c.pageReads) ExpectReadableBy(reply, kApp, c.what);
    // Checked after every case, so a service that stopped working is noticed at the request that
    // did it.
    ExpectStillServing();
  }
  EXPECT_EQ(Exchange(port, Request("GET", "/v1/card", port, kApp)).header("allow"), "POST, OPTIONS");
  // The refusal names the page in the log, and another origin reads nothing.
  EXPECT_FALSE(service_.FindLogLine({"origin=https://counter.example.gov.cn", "status=431"}).empty());
  // Written out by hand because Head puts in the allowed origin. The Origin line stands before the
  // padding, so it has been read by the time the head grows too large.
  const std::string foreign = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nOrigin: https://evil.example\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n";
  const auto refused = Exchange(port, foreign, 5s);
  EXPECT_EQ(refused.status, 431);
  EXPECT_FALSE(refused.has("access-control-allow-origin"));
  EXPECT_FALSE(service_.FindLogLine({"origin=https://evil.example", "status=431"}).empty());
}

// One byte every 50 ms never makes a request: the time bound is for the whole
// request, not for each read. The head goes out whole at once up to its last
// field, whose 80 bytes would take 4 s, ten times the bound: the answer comes
// before they are all sent, no earlier than the bound.
TEST_F(Malformed, TricklingClientIsCutOffAtTheRequestTime) {
  namespace asio = boost::asio;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  const auto start = std::chrono::steady_clock::now();
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), service_.port()});
  asio::write(socket, asio::buffer(Head("POST /v1/card HTTP/1.1")));
  const std::string trickle = "X-Pad: " + std::string(73, 'a');
  asio::steady_timer pace(io);
  size_t sent = 0;
  std::function<void()> sendNext = [&] {
    if (sent == trickle.size()) return;
    asio::async_write(socket, asio::buffer(&trickle[sent++], 1), [&](boost::system::error_code ec, size_t) {
      if (ec) return;
      pace.expires_after(50ms);
      pace.async_wait([&](boost::system::error_code waited) {
        if (!waited) sendNext();
      });
    });
  };
  std::string answer;
  std::array<char, 1024> chunk{};
  std::chrono::steady_clock::time_point answered;
  size_t sentWhenAnswered = 0;
  std::function<void()> readMore = [&] {
    socket.async_read_some(asio::buffer(chunk), [&](boost::system::error_code ec, size_t n) {
      if (n > 0 && answer.empty()) {
        answered = std::chrono::steady_clock::now();
        sentWhenAnswered = sent;
      }
      answer.append(chunk.data(), n);
      if (!ec) return readMore();
      pace.cancel();
    });
  };
  sendNext();
  readMore();
  // Ends when the service closes the connection; a bound per read would
  // close it too, but only after the last byte.
  io.run();
  ASSERT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
  EXPECT_LT(sentWhenAnswered, trickle.size()) << "answered only once the trickle had ended";
  EXPECT_GE(answered - start, Options().limits.requestTime);
  ExpectStillServing();
}

// Past the connection limit a client hears "busy" (the page too), past a
// second bound nothing at all; once connections close, serving goes on.
TEST_F(Malformed, ConnectionsBeyondTheLimitAreRefusedAndServingGoesOn) {
  CardService::Options options = Options();
  options.limits.connections = 4;
  options.limits.refusedConnections = 1;
  // Longer than the fixture's 400 ms, so that the silent connections are not timed out before the
  // test has used them.
  options.limits.requestTime = 2s;
  CardService small(SampleProfile("city-card-open.json"), options);
  namespace asio = boost::asio;
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> idle;
  auto connect = [&] {
    idle.emplace_back(io);
    idle.back().connect({asio::ip::make_address_v4("127.0.0.1"), small.port()});
  };
  // Four served, a fifth being refused (it has sent nothing yet): the next
  // is closed at once.
  for (int i = 0; i < 5; ++i) connect();
  // Status 0 stands for no HTTP answer: the sixth connection is over both bounds, 4 served and 1
  // being refused.
  EXPECT_EQ(Exchange(small.port(), Request("GET", "/v1/health", small.port()), 3s).status, 0);
  EXPECT_FALSE(small.FindLogLine({"closed a connection at once"}).empty());
  // The fifth hears "busy" to its request.
  asio::write(idle.back(), asio::buffer(Request("POST", "/v1/card", small.port(), kApp)));
  std::string answer;
  boost::system::error_code ec;
  std::array<char, 4096> chunk{};
  while (!ec) answer.append(chunk.data(), idle.back().read_some(asio::buffer(chunk), ec));
  // The loop above ends only when reading fails, so this also needs the service to close the
  // connection after its refusal.
  const carddtest::HttpReply busy = carddtest::ParseReply(answer);
  EXPECT_EQ(busy.status, 503);
  EXPECT_NE(busy.body.find("\"error\":\"busy\""), std::string::npos);
  EXPECT_EQ(busy.header("retry-after"), "1");
  ExpectReadableBy(busy, kApp, "a connection over the limit");
  EXPECT_FALSE(small.FindLogLine({"origin=https://counter.example.gov.cn", "POST /v1/card", "status=503"}).empty());
  // Closes all five at once. The service learns of it a little later, so the first tries below may
  // still be turned away, and up to 50 are made with a pause of 20 ms after each failure.
  idle.clear();
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    served = Exchange(small.port(), Request("GET", "/v1/health", small.port()), 3s).status == 200;
    if (!served) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(served);
}

}  // namespace
