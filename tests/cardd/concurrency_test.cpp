// Several clients at once: each answer belongs to its own request (card reads
// pass one at a time through the card worker, messages need no turn). A slow
// card holds up only the reads: a read that cannot start within busy_wait_ms
// hears "busy", and everything else is answered meanwhile.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "scripted_library.h"
#include "tcp_queues.h"
#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;
using carddtest::SampleProfile;
using carddtest::ScriptedLibrary;
using Json = nlohmann::json;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

constexpr const char* kApp = "https://counter.example.gov.cn";

// One client on one kept-alive connection.
class Client {
 public:
  explicit Client(uint16_t port) : port_(port), socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  }

  http::response<http::string_body> Post(const std::string& path, const std::string& body) {
    http::request<http::string_body> request(http::verb::post, path, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    request.set(http::field::origin, kApp);
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    return response;
  }

 private:
  uint16_t port_;
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  beast::flat_buffer buffer_;
};

TEST(Concurrency, EveryClientGetsItsOwnAnswer) {
  CardService::Options options;
  options.origins = {kApp};
  options.busyWait = 30s;  // no "busy" here: every read must come through
  CardService service(SampleProfile("city-card-protected.json"), options);

  const Json expectedCard = {{"code", 0},
                             {"card_number", "31000000000012345678"},
                             {"holder_name", "王小红"},
                             {"identity_number", "310101198507214521"},
                             {"identity_type", "00"},
                             {"sex", "2"},
                             {"contact_card_number", "B20451178"}};
  constexpr int kClients = 4;
  constexpr int kRounds = 15;
  std::atomic<int> wrong{0};
  std::atomic<int> cards{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      Client client(service.port());
      for (int round = 0; round < kRounds; ++round) {
        const auto card = Json::parse(client.Post("/v1/card", "").body(), nullptr, false);
        if (card != expectedCard) ++wrong;
        ++cards;
        // A code of its own per client and round: a message that strays to
        // another client would name another code.
        const int32_t code = -500000 - c * 100 - round;
        const auto message = Json::parse(client.Post("/v1/message", Json{{"code", code}}.dump()).body(), nullptr, false);
        if (message != Json({{"code", code}, {"message", "其它未知错误，错误码：" + std::to_string(code)}})) ++wrong;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(cards.load(), kClients * kRounds);
}

// A client's request on a thread of its own.
class PendingRequest {
 public:
  PendingRequest(uint16_t port, const std::string& bytes)
      : thread_([this, port, bytes] {
          const auto start = std::chrono::steady_clock::now();
          reply_ = Exchange(port, bytes);
          took_ = std::chrono::steady_clock::now() - start;
          done_ = true;
        }) {}
  ~PendingRequest() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }
  // Waits for the answer.
  const carddtest::HttpReply& Reply() {
    if (thread_.joinable()) thread_.join();
    return reply_;
  }
  // How long the answer took to come.
  std::chrono::steady_clock::duration Took() {
    Reply();
    return took_;
  }

 private:
  carddtest::HttpReply reply_;
  std::chrono::steady_clock::duration took_{};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class SlowCard : public ::testing::Test {
 protected:
  static CardService::Options Options(std::chrono::milliseconds busyWait) {
    CardService::Options options;
    options.origins = {kApp};
    options.busyWait = busyWait;
    options.calls = &scripted_;
    return options;
  }
  std::string Read(const CardService& service, const std::string& path = "/v1/card") const {
    return Request("POST", path, service.port(), kApp);
  }

  static inline const common::CardCalls scripted_ = ScriptedLibrary::Calls();
};

// While the reader is taken, everything that needs no card is answered, and
// each read that cannot start within busy_wait_ms (from its arrival) hears
// "busy": all before the running read ends, so no answer waits for it.
TEST_F(SlowCard, OthersAreAnsweredWhileTheReaderIsTaken) {
  CardService service(SampleProfile("empty-field.json"), Options(400ms));
  ScriptedLibrary library;
  PendingRequest first(service.port(), Read(service));
  ASSERT_TRUE(library.AwaitReads(1));

  std::vector<std::unique_ptr<PendingRequest>> waiting;
  for (int i = 0; i < 6; ++i)
    waiting.push_back(std::make_unique<PendingRequest>(service.port(), Read(service, i % 2 ? "/v1/qr" : "/v1/card")));
  const std::string preflight = "OPTIONS /v1/card HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service.port()) +
                                "\r\nOrigin: " + kApp + "\r\nAccess-Control-Request-Method: POST\r\n\r\n";
  EXPECT_EQ(Exchange(service.port(), Request("GET", "/v1/health", service.port())).status, 200);
  EXPECT_EQ(Exchange(service.port(), preflight).status, 204);
  EXPECT_EQ(Exchange(service.port(), Request("POST", "/v1/card", service.port(), "https://evil.example")).status, 403);
  EXPECT_EQ(Exchange(service.port(), Request("POST", "/v1/message", service.port(), kApp, "{\"code\":0}")).status, 200);
  for (auto& request : waiting) {
    const auto& busy = request->Reply();
    EXPECT_EQ(busy.status, 503);
    EXPECT_NE(busy.body.find("\"error\":\"busy\""), std::string::npos);
    EXPECT_EQ(busy.header("retry-after"), "1");
    EXPECT_EQ(busy.header("access-control-allow-origin"), kApp);  // the page may read why
    EXPECT_GE(request->Took(), 400ms);
  }
  EXPECT_FALSE(first.done());
  EXPECT_EQ(library.reads(), 1);  // none of them reached the card
  // The log's time is the whole time from arrival to answer.
  for (const std::string& line : service.LogLines()) {
    if (line.find("status=503") == std::string::npos) continue;
    const long long us = std::stoll(line.substr(line.find(" us=") + 4));
    EXPECT_GE(us, 400000) << line;
  }
  library.Open();
  EXPECT_EQ(first.Reply().status, 200);
  EXPECT_NE(first.Reply().body.find("\"card_number\":\"31000000000012345678\""), std::string::npos);
}

// busy_wait_ms bounds the wait for the reader, not the read: a read that
// started in time is answered when it ends.
TEST_F(SlowCard, ReadThatStartedInTimeIsAnsweredWhenItEnds) {
  CardService service(SampleProfile("empty-field.json"), Options(300ms));
  ScriptedLibrary library;
  PendingRequest first(service.port(), Read(service));
  ASSERT_TRUE(library.AwaitReads(1));
  PendingRequest second(service.port(), Read(service));
  std::this_thread::sleep_for(100ms);
  library.Admit(1);
  ASSERT_TRUE(library.AwaitReads(2));  // the second read has begun...
  std::this_thread::sleep_for(400ms);  // ...and lasts past its busy_wait_ms
  EXPECT_FALSE(second.done());
  library.Admit(1);
  EXPECT_EQ(second.Reply().status, 200);
}

// A client that goes away while its read waits for the reader is not read for.
TEST_F(SlowCard, ClientThatGoesAwayIsNotReadFor) {
  CardService service(SampleProfile("empty-field.json"), Options(5s));
  ScriptedLibrary library;
  PendingRequest first(service.port(), Read(service));
  ASSERT_TRUE(library.AwaitReads(1));
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket gone(io);
    gone.connect({boost::asio::ip::make_address_v4("127.0.0.1"), service.port()});
    boost::asio::write(gone, boost::asio::buffer(Read(service)));
  }
  EXPECT_FALSE(service.FindLogLine({"POST /v1/card", "status=-", "(client gone)"}).empty());
  library.Open();
  EXPECT_EQ(first.Reply().status, 200);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(library.reads(), 1);
}

// Bytes a client sends while its read waits for the card (a request behind
// it) are not kept: the read is answered, then the connection closed.
TEST_F(SlowCard, RequestSentWhileAReadWaitsEndsTheConnection) {
  if (!testsupport::TcpQueuesVisible()) GTEST_SKIP() << "this system does not show when the service has read";
  CardService service(SampleProfile("empty-field.json"), Options(5s));
  ScriptedLibrary library;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), service.port()});
  asio::write(socket, asio::buffer(Read(service)));
  ASSERT_TRUE(library.AwaitReads(1));
  asio::write(socket, asio::buffer(Request("GET", "/v1/health", service.port())));
  ASSERT_TRUE(testsupport::AwaitReadByPeer(socket.local_endpoint().port(), service.port()))
      << "the service reads the second request while the first waits";
  library.Open();
  std::string answers;
  boost::system::error_code ec;
  std::array<char, 4096> chunk{};
  while (!ec) answers.append(chunk.data(), socket.read_some(asio::buffer(chunk), ec));
  EXPECT_EQ(answers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answers;
  EXPECT_NE(answers.find("Connection: close\r\n"), std::string::npos) << answers;
  EXPECT_NE(answers.find("\"card_number\""), std::string::npos) << answers;
  EXPECT_EQ(answers.find("HTTP/1.1", 1), std::string::npos) << answers;
}

// Past the queue's bound a read hears "busy" at once: of two reads behind a
// running one, one waits in the queue and the other is refused.
TEST_F(SlowCard, FullQueueAnswersBusyAtOnce) {
  CardService::Options options = Options(10s);
  options.workerLimits.queued = 1;
  CardService service(SampleProfile("empty-field.json"), options);
  ScriptedLibrary library;
  PendingRequest first(service.port(), Read(service));
  ASSERT_TRUE(library.AwaitReads(1));
  PendingRequest second(service.port(), Read(service));
  PendingRequest third(service.port(), Read(service));
  for (int i = 0; i < 500 && !second.done() && !third.done(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_NE(second.done(), third.done());
  PendingRequest& refused = second.done() ? second : third;
  PendingRequest& queued = second.done() ? third : second;
  EXPECT_EQ(refused.Reply().status, 503);
  EXPECT_EQ(refused.Reply().header("retry-after"), "1");
  library.Open();
  EXPECT_EQ(queued.Reply().status, 200);
}

}  // namespace
