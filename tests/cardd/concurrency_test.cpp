// Several clients at once: each answer belongs to its own request (card reads
// pass one at a time through the card library, messages need no turn), and a
// request that finds a read running waits a bounded time, then hears "busy".
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;
using carddtest::SampleProfile;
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

// A card library whose read lasts until the test lets it finish.
struct SlowLibrary {
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline bool reading = false;
  static inline bool release = false;

  static int32_t CARD_CALL ReadCardInfo(char* info) {
    std::unique_lock<std::mutex> lock(mutex);
    reading = true;
    changed.notify_all();
    changed.wait_for(lock, 10s, [] { return release; });
    std::strcpy(info, "31000000000012345678|A|1|00|1|B|");
    return 0;
  }
  static int32_t CARD_CALL GetQrInfo(int32_t, char* text) {
    text[0] = '\0';
    return 0;
  }
  static int32_t CARD_CALL GetErrMessage(int32_t, char* message) {
    std::strcpy(message, "-");
    return 0;
  }
};

TEST(Concurrency, RequestDuringARunningReadWaitsThenHearsBusy) {
  common::CardCalls slow;
  slow.readCardInfo = &SlowLibrary::ReadCardInfo;
  slow.getQrInfo = &SlowLibrary::GetQrInfo;
  slow.getErrMessage = &SlowLibrary::GetErrMessage;
  CardService::Options options;
  options.origins = {kApp};
  options.busyWait = 200ms;
  options.calls = &slow;
  CardService service(SampleProfile("empty-field.json"), options);

  carddtest::HttpReply first;
  std::thread reader([&] { first = Exchange(service.port(), Request("POST", "/v1/card", service.port(), kApp)); });
  {
    std::unique_lock<std::mutex> lock(SlowLibrary::mutex);
    ASSERT_TRUE(SlowLibrary::changed.wait_for(lock, 10s, [] { return SlowLibrary::reading; }));
  }
  for (const char* path : {"/v1/card", "/v1/qr"}) {
    const auto start = std::chrono::steady_clock::now();
    const auto busy = Exchange(service.port(), Request("POST", path, service.port(), kApp));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(busy.status, 503) << path;
    EXPECT_NE(busy.body.find("\"error\":\"busy\""), std::string::npos);
    EXPECT_EQ(busy.header("retry-after"), "1");
    EXPECT_EQ(busy.header("access-control-allow-origin"), kApp);  // the page may read why
  }
  // What needs no card goes on meanwhile.
  EXPECT_EQ(Exchange(service.port(), Request("GET", "/v1/health", service.port())).status, 200);
  {
    std::lock_guard<std::mutex> lock(SlowLibrary::mutex);
    SlowLibrary::release = true;
  }
  SlowLibrary::changed.notify_all();
  reader.join();
  EXPECT_EQ(first.status, 200);
  EXPECT_NE(first.body.find("\"card_number\":\"31000000000012345678\""), std::string::npos);
}

}  // namespace
