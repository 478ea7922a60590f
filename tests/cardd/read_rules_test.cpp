// The rules a read request is held to before and as it reaches the card
// worker: the range of wait_ms, a read with busy_wait_ms 0 decided by the
// reader's state as it comes (never by a timer), and a refusal at a stop.
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "card_answers.h"
#include "card_worker.h"
#include "request_handler.h"
#include "scripted_library.h"
#include "service_fixture.h"

namespace {

using cardd::CardCall;
using cardd::CardWork;
using cardd::CardWorker;
using carddtest::ScriptedLibrary;
using namespace std::chrono_literals;

constexpr const char* kApp = "https://counter.example.gov.cn";

struct WaitCase {
  const char* body;
  int status;                       // 0: card work
  CardWork::Kind kind;              // of the card work
  std::chrono::milliseconds within;  // of the card work
};

TEST(WaitMs, OneTo60000IsAWaitingReadAndAnythingElseIsRefusedNamingTheRange) {
  const common::CardCalls calls = ScriptedLibrary::Calls();
  const cardd::CardAnswers answers(calls);
  cardd::RequestHandler::Settings settings;
  settings.busyWait = 700ms;
  const cardd::RequestHandler handler(answers, cardd::OriginAllowlist({kApp}), 17321, settings);
  const WaitCase cases[] = {
      {"", 0, CardWork::Kind::kReadCard, 700ms},  // no wait: a plain read within busy_wait_ms
      {R"({"wait_ms":1})", 0, CardWork::Kind::kWaitForCard, 1ms},
      {R"({"wait_ms":60000})", 0, CardWork::Kind::kWaitForCard, 60000ms},
      {R"({"wait_ms":0})", 400, {}, {}},
      {R"({"wait_ms":60001})", 400, {}, {}},
      {R"({"wait_ms":-1})", 400, {}, {}},
      {R"({"wait_ms":1.5})", 400, {}, {}},
      {R"({"wait_ms":"30000"})", 400, {}, {}},
      {R"({"wait_ms":null})", 400, {}, {}},
  };
  for (const WaitCase& c : cases) {
    cardd::HttpRequestView request;
    request.method = "POST";
    request.target = "/v1/card";
    request.host = "127.0.0.1:17321";
    request.origin = kApp;
    request.body = c.body;
    const cardd::Decision decision = handler.Handle(request);
    if (c.status == 0) {
      ASSERT_TRUE(decision.work) << c.body;
      EXPECT_EQ(decision.work->kind, c.kind) << c.body;
      EXPECT_EQ(decision.work->within, c.within) << c.body;
      continue;
    }
    EXPECT_FALSE(decision.work) << c.body;
    EXPECT_EQ(decision.answer.status, c.status) << c.body;
    const auto json = nlohmann::json::parse(decision.answer.body, nullptr, false);
    EXPECT_EQ(json.value("error", ""), "bad_json") << c.body;
    EXPECT_NE(json.value("message", "").find("from 1 to 60000"), std::string::npos) << decision.answer.body;
  }
}

// Counts deliveries; declared before the worker, so that it outlives them.
struct Delivered {
  std::atomic<int> count{0};
  CardWorker::Delivery Counter() {
    return [this](const CardWorker::Outcome&) { ++count; };
  }
};

// With busy_wait_ms 0 a read to a free reader starts, however long the
// worker takes to wake; one that comes while another is under way is refused
// as it comes.
TEST(ReadAtOnce, StartsOnAFreeReaderAndIsRefusedOnABusyOne) {
  Delivered first, second, third;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{});
  ScriptedLibrary library;
  const auto taken = worker.Submit(CardCall::kReadCard, 0, first.Counter(), {}, CardWorker::kNowOrNever);
  ASSERT_NE(taken.ticket, nullptr);
  EXPECT_EQ(taken.refusal, CardWorker::Refusal::kNone);
  ASSERT_TRUE(library.AwaitReads(1));

  const auto refused = worker.Submit(CardCall::kReadQrCode, 20, second.Counter(), {}, CardWorker::kNowOrNever);
  EXPECT_EQ(refused.ticket, nullptr);
  EXPECT_EQ(refused.refusal, CardWorker::Refusal::kReaderBusy);
  // Behind a read that waits for its turn, too.
  ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, third.Counter()).ticket, nullptr);
  library.Admit(1);
  ASSERT_TRUE(library.AwaitReads(2));
  EXPECT_EQ(worker.Submit(CardCall::kReadCard, 0, second.Counter(), {}, CardWorker::kNowOrNever).refusal,
            CardWorker::Refusal::kReaderBusy);
  library.Open();
  worker.Stop();
  EXPECT_EQ(first.count.load(), 1);
  EXPECT_EQ(third.count.load(), 1);
  EXPECT_EQ(second.count.load(), 0);
}

TEST(ReadAtOnce, AStoppingWorkerRefusesSayingSo) {
  Delivered delivered;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{});
  worker.Stop();
  EXPECT_TRUE(worker.Stopping());
  EXPECT_EQ(worker.Submit(CardCall::kReadCard, 0, delivered.Counter()).refusal, CardWorker::Refusal::kStopping);
}

// Through HTTP, one read after another on a free reader: each is answered
// with the card, never "busy" (a timer set for busy_wait_ms 0 would race the
// worker's wake-up).
TEST(ReadAtOnce, ReadsToAFreeReaderAreAnsweredWithTheCard) {
  carddtest::CardService::Options options;
  options.origins = {kApp};
  options.busyWait = 0ms;
  carddtest::CardService service(carddtest::SampleProfile("city-card-open.json"), options);
  for (int i = 0; i < 20; ++i) {
    const auto reply = carddtest::Exchange(service.port(), carddtest::Request("POST", "/v1/card", service.port(), kApp));
    ASSERT_EQ(reply.status, 200) << "read " << i << ": " << reply.body;
  }
}

}  // namespace
