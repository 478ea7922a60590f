// The card worker alone: queued calls go before the reads of a watch, nothing
// is read while nobody watches, its bounds, a withdrawn call is never made,
// an outcome goes either to the caller looking out for it or to its delivery,
// and a stop waits for the running call but drops the queued ones.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "card_worker.h"
#include "scripted_library.h"

namespace {

using cardd::CardCall;
using cardd::CardWorker;
using carddtest::ScriptedLibrary;
using namespace std::chrono_literals;

// Counts deliveries; remembers the number of reads started when the last
// came. Declared before the worker, so that it outlives every delivery.
struct Deliveries {
  std::atomic<int> count{0};
  std::atomic<int> readsAtLast{0};
  CardWorker::Delivery Counter() {
    return [this](const CardWorker::Outcome&) {
      readsAtLast = ScriptedLibrary::reads();
      ++count;
    };
  }
  bool Await(int n) const {
    for (int i = 0; i < 1000 && count < n; ++i) std::this_thread::sleep_for(5ms);
    return count >= n;
  }
};

// A call still queued at its start-by time is not started later: its
// request takes it out and answers busy, within busy_wait_ms rather than
// after the call in front of it.
TEST(CardWorker, ACallPastItsStartByTimeIsNeverStarted) {
  Deliveries running, late, inTime;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{}, 1h);
  ScriptedLibrary library;
  ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, running.Counter()).ticket, nullptr);
  ASSERT_TRUE(library.AwaitReads(1));
  const auto start = std::chrono::steady_clock::now();
  const auto expired = worker.Submit(CardCall::kReadCard, 0, late.Counter(), {}, start + 20ms).ticket;
  ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, inTime.Counter(), {}, start + 1h).ticket, nullptr);
  std::this_thread::sleep_for(50ms);
  library.Open();
  EXPECT_TRUE(inTime.Await(1));
  EXPECT_EQ(ScriptedLibrary::reads(), 2);
  EXPECT_TRUE(worker.Withdraw(expired));
  EXPECT_EQ(late.count.load(), 0);
}

TEST(CardWorker, QueuedCallsGoBeforeTheReadsOfAWatch) {
  Deliveries watched, called;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{}, 20ms);
  ScriptedLibrary library;
  const auto watch = worker.StartWatch(CardWorker::WatchKind::kStream, watched.Counter());
  ASSERT_TRUE(library.AwaitReads(1));  // the watch's first read, held at the gate
  for (int i = 0; i < 3; ++i) ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, called.Counter()).ticket, nullptr);
  library.Open();
  ASSERT_TRUE(called.Await(3));
  // No read of the watch came between the three calls.
  EXPECT_EQ(called.readsAtLast.load(), 4);
  // The watch saw the calls' card reads too, and goes on reading.
  EXPECT_TRUE(watched.Await(5));
}

TEST(CardWorker, NothingIsReadWhileNobodyWatches) {
  Deliveries seen;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{}, 10ms);
  ScriptedLibrary library;
  library.Open();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(library.reads(), 0);
  {
    const auto watch = worker.StartWatch(CardWorker::WatchKind::kWait, seen.Counter());
    EXPECT_TRUE(library.AwaitReads(3));
  }
  // A read that had just begun as the watch went may still end.
  const int afterwards = library.reads();
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(library.reads(), afterwards + 1);
}

TEST(CardWorker, BoundsOfTheQueueAndTheWatchesAndAWithdrawnCall) {
  Deliveries running, withdrawn, queued, seen;
  CardWorker::Limits limits;
  limits.queued = 2;
  limits.waits = 1;
  limits.streams = 1;
  CardWorker worker(ScriptedLibrary::Calls(), limits, 1h);
  ScriptedLibrary library;
  const auto first = worker.Submit(CardCall::kReadCard, 0, running.Counter()).ticket;
  ASSERT_TRUE(library.AwaitReads(1));
  const auto second = worker.Submit(CardCall::kReadQrCode, 20, withdrawn.Counter()).ticket;
  ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, queued.Counter()).ticket, nullptr);
  EXPECT_EQ(worker.Submit(CardCall::kReadCard, 0, queued.Counter()).ticket, nullptr);  // the queue is full
  EXPECT_FALSE(worker.Withdraw(first));  // running: it ends as it will
  EXPECT_TRUE(worker.Withdraw(second));
  EXPECT_NE(worker.Submit(CardCall::kReadCard, 0, queued.Counter()).ticket, nullptr);

  auto wait = worker.StartWatch(CardWorker::WatchKind::kWait, seen.Counter());
  EXPECT_NE(wait, nullptr);
  EXPECT_EQ(worker.StartWatch(CardWorker::WatchKind::kWait, seen.Counter()), nullptr);
  const auto stream = worker.StartWatch(CardWorker::WatchKind::kStream, seen.Counter());
  EXPECT_NE(stream, nullptr);
  EXPECT_EQ(worker.StartWatch(CardWorker::WatchKind::kStream, seen.Counter()), nullptr);
  wait.reset();
  EXPECT_NE(worker.StartWatch(CardWorker::WatchKind::kWait, seen.Counter()), nullptr);

  library.Open();
  EXPECT_TRUE(running.Await(1));
  EXPECT_TRUE(queued.Await(2));
  EXPECT_EQ(withdrawn.count.load(), 0);
}

// A caller that looks out for the outcome gets it from Submit when the call
// ends in that time, and done never runs; otherwise done runs, once.
TEST(CardWorker, OutcomeGoesToTheCallerThatLooksOutElseToDone) {
  Deliveries late, quick;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{});
  ScriptedLibrary library;
  const auto missed = worker.Submit(CardCall::kReadCard, 0, late.Counter(), 20ms);  // the gate is shut
  ASSERT_NE(missed.ticket, nullptr);
  EXPECT_EQ(missed.outcome, nullptr);
  library.Open();
  EXPECT_TRUE(late.Await(1));

  const auto caught = worker.Submit(CardCall::kReadQrCode, 20, quick.Counter(), 10s);
  ASSERT_NE(caught.outcome, nullptr);
  EXPECT_EQ(caught.outcome->call, CardCall::kReadQrCode);
  EXPECT_EQ(caught.outcome->code, 0);
  EXPECT_EQ(caught.outcome->Text(), "QR");
  worker.Stop();  // whatever was to be delivered has been
  EXPECT_EQ(quick.count.load(), 0);
  EXPECT_EQ(late.count.load(), 1);
}

// Behind a call under way the caller does not look out at all: it would hold
// its HTTP thread for the whole look while the other call runs.
TEST(CardWorker, ACallBehindAnotherIsNotLookedOutFor) {
  Deliveries running, behind;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{});
  ScriptedLibrary library;
  ASSERT_NE(worker.Submit(CardCall::kReadCard, 0, running.Counter()).ticket, nullptr);
  ASSERT_TRUE(library.AwaitReads(1));
  // The call in front waits at the gate until Submit has returned: looking
  // out, Submit would wait here the whole hour (CTest's timeout ends it).
  const auto submitted = worker.Submit(CardCall::kReadQrCode, 20, behind.Counter(), 1h);
  library.Open();
  ASSERT_NE(submitted.ticket, nullptr);
  EXPECT_EQ(submitted.outcome, nullptr);
  EXPECT_TRUE(behind.Await(1));
}

TEST(CardWorker, StopWaitsForTheRunningCallAndDropsTheQueuedOnes) {
  Deliveries running, queued;
  CardWorker worker(ScriptedLibrary::Calls(), CardWorker::Limits{});
  ScriptedLibrary library;
  worker.Submit(CardCall::kReadCard, 0, running.Counter());
  ASSERT_TRUE(library.AwaitReads(1));
  worker.Submit(CardCall::kReadCard, 0, queued.Counter());
  std::thread stopper([&] { worker.Stop(); });
  // The running call is let through only once the stop has begun: from then
  // on the worker refuses every call.
  for (;;) {
    Deliveries probe;
    const auto submitted = worker.Submit(CardCall::kReadCard, 0, probe.Counter());
    if (submitted.ticket == nullptr) break;
    EXPECT_TRUE(worker.Withdraw(submitted.ticket)) << "a call behind the running one";
    std::this_thread::yield();
  }
  library.Admit(1);
  stopper.join();
  EXPECT_EQ(running.count.load(), 1);
  EXPECT_EQ(queued.count.load(), 0);
  EXPECT_EQ(library.reads(), 1);
  EXPECT_EQ(worker.Submit(CardCall::kReadCard, 0, queued.Counter()).ticket, nullptr);
}

}  // namespace
