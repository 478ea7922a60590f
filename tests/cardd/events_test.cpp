// Card events through real HTTP over the simulator: a read that waits for a
// card to be laid on, and the event stream (card read, read failed, card
// removed). A card is laid on or taken away by putting another simulator
// profile in place; the reads are counted on their way to the library.
#include <array>
#include <fstream>
#include <thread>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "scripted_library.h"
#include "service_fixture.h"

namespace {

namespace asio = boost::asio;
using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;
using carddtest::SampleProfile;
using carddtest::ScriptedLibrary;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kApp = "https://counter.example.gov.cn";
const std::string kNoCard = R"({"code":-200006,"message":"寻卡错误，错误码：-200006"})";
const std::string kOpenCard =
    R"({"code":0,"card_number":"31000000000087654321","holder_name":"李明","identity_number":"310104197603150037",)"
    R"("identity_type":"00","sex":"1","contact_card_number":"A10387265"})";

// A connection that sends one request and then reads what comes, for as long
// as the test waits for it.
class Connection {
 public:
  Connection(uint16_t port, const std::string& request) : socket_(io_), request_(request) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    asio::write(socket_, asio::buffer(request));
  }
  ~Connection() { carddtest::RecordAnswer(request_, received_); }

  // Waits until text has come after what earlier waits found; true when it did.
  bool Await(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t found;
    while ((found = received_.find(text, consumed_)) == std::string::npos) {
      if (ended_ || std::chrono::steady_clock::now() >= deadline) return false;
      if (!reading_) {
        reading_ = true;
        socket_.async_read_some(asio::buffer(chunk_), [this](boost::system::error_code ec, size_t n) {
          reading_ = false;
          received_.append(chunk_.data(), n);
          ended_ = static_cast<bool>(ec);
        });
      }
      io_.restart();
      io_.run_for(deadline - std::chrono::steady_clock::now());
    }
    consumed_ = found + text.size();
    return true;
  }
  const std::string& received() const { return received_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  const std::string request_;
  std::array<char, 4096> chunk_{};
  std::string received_;
  size_t consumed_ = 0;
  bool reading_ = false;
  bool ended_ = false;
};

class CardEvents : public ::testing::Test {
 protected:
  CardEvents() : service_(SampleProfile("empty-field.json"), Options()) {
    ScriptedLibrary::PassOnTo(service_.libraryCalls());
    library_.Open();
  }

  static CardService::Options Options() {
    CardService::Options options;
    options.origins = {kApp};
    options.calls = &scripted_;
    options.workerLimits.waits = 2;
    options.workerLimits.streams = 1;
    return options;
  }

  std::string WaitingRead(int waitMs) const {
    return Request("POST", "/v1/card", service_.port(), kApp, "{\"wait_ms\":" + std::to_string(waitMs) + "}");
  }
  std::string EventsRequest(const std::string& origin = kApp) const {
    return Request("GET", "/v1/events", service_.port(), origin);
  }

  // The open sample card, its reads failing at the card's first command.
  std::string FailingCard() const {
    std::ifstream sample(SampleProfile("city-card-open.json"), std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(sample)), {});
    json.insert(json.rfind('}'), R"(, "faults": {"failing_operations": [{"operation": "rf_transceive"}]})");
    const std::string path = (profiles_.path() / "failing.json").string();
    std::ofstream(path, std::ios::binary) << json;
    return path;
  }

  // Reads stop once nobody waits or listens (a read that had just begun may end).
  static void ExpectReadsStop() {
    const int reads = ScriptedLibrary::reads();
    std::this_thread::sleep_for(4 * common::kCardWatchInterval);
    EXPECT_LE(ScriptedLibrary::reads(), reads + 1);
  }

  static inline const common::CardCalls scripted_ = ScriptedLibrary::Calls();
  testsupport::ScratchDirectory profiles_;
  CardService service_;
  ScriptedLibrary library_;
};

TEST_F(CardEvents, WaitingReadIsAnsweredOnceACardIsLaidOn) {
  std::this_thread::sleep_for(2 * common::kCardWatchInterval);
  EXPECT_EQ(ScriptedLibrary::reads(), 0);  // nobody waits: nothing is read
  Connection wait(service_.port(), WaitingRead(20000));
  ASSERT_TRUE(ScriptedLibrary::AwaitReads(2));  // the empty field, read at least twice
  service_.UseProfile(SampleProfile("city-card-open.json"));
  ASSERT_TRUE(wait.Await("\r\n\r\n" + kOpenCard)) << wait.received();
  EXPECT_FALSE(service_.FindLogLine({"POST /v1/card", "status=200", "code=0"}).empty());
  ExpectReadsStop();
  // With the card there, a waiting read is answered at once.
  Connection again(service_.port(), WaitingRead(20000));
  EXPECT_TRUE(again.Await(kOpenCard, 5s)) << again.received();
}

TEST_F(CardEvents, WaitWithoutACardEndsAtItsTimeWithTheNoCardAnswer) {
  const auto start = std::chrono::steady_clock::now();
  const auto reply = Exchange(service_.port(), WaitingRead(600));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, kNoCard);
  const std::string line = service_.FindLogLine({"POST /v1/card", "status=200", "code=-200006"});
  ASSERT_FALSE(line.empty());
  EXPECT_GE(std::stoll(line.substr(line.find(" us=") + 4)), 600000) << line;
}

TEST_F(CardEvents, WaitEndsWhenTheClientGoesAway) {
  {
    Connection wait(service_.port(), WaitingRead(60000));
    ASSERT_TRUE(ScriptedLibrary::AwaitReads(2));
  }
  EXPECT_FALSE(service_.FindLogLine({"POST /v1/card", "status=-", "(client gone)"}).empty());
  ExpectReadsStop();
}

TEST_F(CardEvents, StreamTellsCardsLaidOnReadFailuresAndRemovals) {
  Connection events(service_.port(), EventsRequest());
  ASSERT_TRUE(events.Await("HTTP/1.1 200 OK\r\n")) << events.received();
  ASSERT_TRUE(events.Await("\r\n\r\nretry: 2000\n\n")) << events.received();
  const std::string head = events.received();
  EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
  EXPECT_NE(head.find(std::string("Access-Control-Allow-Origin: ") + kApp), std::string::npos) << head;

  service_.UseProfile(SampleProfile("city-card-open.json"));
  EXPECT_TRUE(events.Await("event: card\ndata: " + kOpenCard + "\n\n")) << events.received();
  service_.UseProfile(FailingCard());
  EXPECT_TRUE(events.Await("event: read_failed\ndata: {\"code\":-200014,\"message\":")) << events.received();
  service_.UseProfile(SampleProfile("empty-field.json"));
  EXPECT_TRUE(events.Await("event: removed\ndata: {}\n\n")) << events.received();
  service_.UseProfile(SampleProfile("city-card-open.json"));
  EXPECT_TRUE(events.Await("event: card\ndata: " + kOpenCard + "\n\n")) << events.received();
  // A card that stays makes no more events; a read asked for meanwhile is answered.
  EXPECT_EQ(Exchange(service_.port(), Request("POST", "/v1/card", service_.port(), kApp)).body, kOpenCard);
  EXPECT_FALSE(events.Await("event:", 3 * common::kCardWatchInterval));
}

TEST_F(CardEvents, OnlyAllowedPagesListenAndWaitWithinBounds) {
  const auto noOrigin = Exchange(service_.port(), Request("GET", "/v1/events", service_.port()));
  EXPECT_EQ(noOrigin.status, 403);
  EXPECT_NE(noOrigin.body.find("origin_required"), std::string::npos);
  const auto foreign = Exchange(service_.port(), EventsRequest("https://evil.example"));
  EXPECT_EQ(foreign.status, 403);
  EXPECT_FALSE(foreign.has("access-control-allow-origin"));

  Connection stream(service_.port(), EventsRequest());
  ASSERT_TRUE(stream.Await("retry: 2000\n\n"));
  const auto secondStream = Exchange(service_.port(), EventsRequest());
  EXPECT_EQ(secondStream.status, 503);
  EXPECT_EQ(secondStream.header("retry-after"), "1");
  EXPECT_EQ(secondStream.header("access-control-allow-origin"), kApp);

  // Of three waits (two allowed), one is refused at once; the others wait on.
  std::vector<std::unique_ptr<Connection>> waits;
  for (int i = 0; i < 3; ++i) waits.push_back(std::make_unique<Connection>(service_.port(), WaitingRead(60000)));
  int refused = 0;
  for (int round = 0; round < 50 && refused == 0; ++round) {
    for (auto& wait : waits) refused += wait->Await("HTTP/1.1 503 Service Unavailable\r\n", 20ms);
  }
  EXPECT_EQ(refused, 1);
  for (auto& wait : waits) {
    if (wait->received().empty()) continue;
    EXPECT_TRUE(wait->Await("Retry-After: 1\r\n", 1s)) << wait->received();
  }
}

}  // namespace
