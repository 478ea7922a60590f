// The one thread that calls the card library. The library serialises its
// calls anyway, so the HTTP threads hand the card calls over to this thread
// and never wait for the card themselves: a slow card holds up only the
// requests that need it.
//
// Calls wait their turn in a bounded queue, first come first served. While
// a waiting read or an event stream watches the reader and no call is
// queued, the worker reads the card at the pace of common::WatchPace (the
// pause between the end of one read and the start of the next); queued
// calls always go first, and while nobody watches, nothing is read.
//
// A simulated card is read in microseconds, a thread woken in tens of them.
// So after a call the worker looks out for the next one before it sleeps,
// and the caller may look out for its outcome (Submit) instead of having it
// handed over to its thread, each only while that pays (common::Lookout):
// the worker while calls have come within its look of the last, the caller
// while the last call of the kind took less than its look.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "card_calls.h"
#include "card_outcome.h"
#include "card_watch.h"
#include "lookout.h"

namespace cardd {

class CardWorker {
 public:
  // How long the worker looks out for the next call after one, and how long
  // the HTTP threads may look out for an outcome: a fast read is then
  // answered with no thread woken, while a slow card holds a thread up no
  // longer than kCallerLook, once (the next call of its kind is not looked
  // out for).
  static constexpr std::chrono::microseconds kIdleLook{1000};
  static constexpr std::chrono::microseconds kCallerLook{200};
  // A startBy for a call that starts at once or not at all: refused
  // kReaderBusy when another call is under way or queued.
  static constexpr std::chrono::steady_clock::time_point kNowOrNever = std::chrono::steady_clock::time_point::min();

  struct Limits {
    size_t queued = 16;  // calls waiting for their turn
    size_t waits = 16;   // reads waiting for a card
    size_t streams = 8;  // event streams
  };
  using Outcome = std::shared_ptr<const CardOutcome>;
  // Runs on the worker's thread: it must only hand the outcome on.
  using Delivery = std::function<void(const Outcome&)>;

  // watchInterval sets the watch's pace (common::WatchPace).
  CardWorker(const common::CardCalls& calls, const Limits& limits,
             std::chrono::milliseconds watchInterval = common::kCardWatchInterval);
  ~CardWorker();
  CardWorker(const CardWorker&) = delete;
  CardWorker& operator=(const CardWorker&) = delete;

  struct Ticket;
  enum class Refusal { kNone, kQueueFull, kReaderBusy, kStopping };
  struct Submitted {
    std::shared_ptr<Ticket> ticket;  // null when refused
    Outcome outcome;                 // the outcome, when it came while looking out
    Refusal refusal = Refusal::kNone;
  };
  // Queues a call, then looks out for its outcome for at most `look`, giving
  // up the CPU meanwhile, when the call is the next to start (another call
  // under way or queued would take the whole look) and the last call of its
  // kind took less than `look`. When the outcome comes in that time it is
  // given here and done never runs; else done runs once the call has been
  // made.
  // A call not started by startBy is never started: it stays queued for its
  // request to withdraw when that time comes, so that an answer never comes
  // later than startBy plus one call. With kNowOrNever the reader's state
  // when the call comes decides, never a timer.
  Submitted Submit(CardCall call, int32_t scanParam, Delivery done, std::chrono::microseconds look = {},
                   std::chrono::steady_clock::time_point startBy = std::chrono::steady_clock::time_point::max());
  // True when the call had not started: it never will, and done never runs.
  bool Withdraw(const std::shared_ptr<Ticket>& ticket);

  enum class WatchKind { kWait, kStream };
  // Every card read from now on (the watch's own and the queued ones) is
  // delivered to seen, until the watch is dropped; the first read starts at
  // once. Null when as many watches of the kind are open as the limits allow.
  class Watch;
  std::unique_ptr<Watch> StartWatch(WatchKind kind, Delivery seen);

  // Waits for the running call to end; nothing is delivered after. Drops what
  // is queued. Called again, does nothing.
  void Stop();
  bool Stopping();

 private:
  struct Watcher;
  Outcome Call(CardCall call, int32_t scanParam);
  // Hands the outcome to the caller looking out for it, else to done.
  static void Hand(Ticket& ticket, const Outcome& outcome);
  void Run();
  // The first queued call that may still start, or null; under the lock.
  std::shared_ptr<Ticket> TakeStartable();
  // Hands a card read to every watcher; called without the lock.
  void Observe(const Outcome& outcome);
  void Unwatch(const Watcher* watcher);

  common::CardCalls calls_;
  Limits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Ticket>> queue_;
  std::atomic<size_t> queued_{0};  // queue_.size(), read without the lock
  std::vector<std::shared_ptr<Watcher>> watchers_;
  std::chrono::steady_clock::time_point nextWatchRead_;
  common::WatchPace pace_;
  // The worker's look for the next call; the callers' for their outcomes, per CardCall.
  common::Lookout<1> idleLookout_{kIdleLook};
  common::Lookout<2> callerLookout_{kCallerLook};
  std::chrono::steady_clock::time_point lastCallEnd_;  // of the last queued call
  bool stopping_ = false;
  bool calling_ = false;  // a call of the card library is under way
  std::thread thread_;
};

class CardWorker::Watch {
 public:
  Watch(CardWorker& worker, std::shared_ptr<Watcher> watcher) : worker_(worker), watcher_(std::move(watcher)) {}
  ~Watch() { worker_.Unwatch(watcher_.get()); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  CardWorker& worker_;
  std::shared_ptr<Watcher> watcher_;
};

}  // namespace cardd
