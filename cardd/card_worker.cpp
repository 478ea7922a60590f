#include "card_worker.h"

#include <algorithm>
#include <cstring>

namespace cardd {

using Clock = std::chrono::steady_clock;

struct CardWorker::Ticket {
  // Who hands the outcome on: the caller while it still looks out for it,
  // done once it has stopped looking. Whoever moves the state first decides.
  enum State : int { kLooking, kDelegated, kReady };

  Ticket(CardCall c, int32_t s, Delivery d, Clock::time_point by)
      : call(c), scanParam(s), startBy(by), done(std::move(d)) {}

  const CardCall call;
  const int32_t scanParam;
  const Clock::time_point startBy;
  const Delivery done;
  std::atomic<int> state{kLooking};
  Outcome outcome;  // written before state becomes kReady
};

struct CardWorker::Watcher {
  WatchKind kind;
  Delivery seen;
};

CardWorker::CardWorker(const common::CardCalls& calls, const Limits& limits, std::chrono::milliseconds watchInterval)
    : calls_(calls), limits_(limits), pace_(watchInterval), thread_([this] { Run(); }) {}

CardWorker::~CardWorker() { Stop(); }

// Lets a running call finish, then drops queued ones without calling their Delivery. Must not be
// called from a Delivery run by the worker, which would join itself.
void CardWorker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  queued_ = 0;
  watchers_.clear();
}

bool CardWorker::Stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopping_;
}

CardWorker::Submitted CardWorker::Submit(CardCall call, int32_t scanParam, Delivery done,
                                         std::chrono::microseconds look, Clock::time_point startBy) {
  const bool nowOrNever = startBy == kNowOrNever;
  auto ticket = std::make_shared<Ticket>(call, scanParam, std::move(done), nowOrNever ? Clock::time_point::max() : startBy);
  const auto kind = static_cast<size_t>(call);
  bool looking = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return {nullptr, nullptr, Refusal::kStopping};
    if (queue_.size() >= limits_.queued) return {nullptr, nullptr, Refusal::kQueueFull};
    const Clock::time_point now = Clock::now();
    const bool next = !calling_ && std::none_of(queue_.begin(), queue_.end(), [now](const std::shared_ptr<Ticket>& t) {
      return now < t->startBy;
    });
    if (nowOrNever && !next) return {nullptr, nullptr, Refusal::kReaderBusy};
    // How soon after the last call this one came: the worker's look pays
    // while calls come within it.
    if (!calling_ && queue_.empty()) idleLookout_.Took(0, now - lastCallEnd_);
    looking = look > look.zero() && next && callerLookout_.Pays(kind, look);
    if (!looking) ticket->state = Ticket::kDelegated;
    queue_.push_back(ticket);
    queued_ = queue_.size();
  }
  wake_.notify_one();
  if (!looking) return {std::move(ticket), nullptr};

  callerLookout_.Look(
      kind, [&] { return ticket->state.load(std::memory_order_acquire) != Ticket::kLooking; }, look);
  int expected = Ticket::kLooking;
  if (ticket->state.compare_exchange_strong(expected, Ticket::kDelegated, std::memory_order_acq_rel)) {
    return {std::move(ticket), nullptr};
  }
  Outcome outcome = std::move(ticket->outcome);
  return {std::move(ticket), std::move(outcome)};
}

void CardWorker::Hand(Ticket& ticket, const Outcome& outcome) {
  // Stored before the exchange, since the caller may read it as soon as the state is kReady.
  ticket.outcome = outcome;
  int expected = Ticket::kLooking;
  if (ticket.state.compare_exchange_strong(expected, Ticket::kReady, std::memory_order_acq_rel)) return;
  ticket.outcome.reset();
  ticket.done(outcome);
}

// True means the call was still queued and will not be made.
bool CardWorker::Withdraw(const std::shared_ptr<Ticket>& ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto queued = std::find(queue_.begin(), queue_.end(), ticket);
  if (queued == queue_.end()) return false;
  queue_.erase(queued);
  queued_ = queue_.size();
  return true;
}

std::unique_ptr<CardWorker::Watch> CardWorker::StartWatch(WatchKind kind, Delivery seen) {
  auto watcher = std::make_shared<Watcher>(Watcher{kind, std::move(seen)});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t open = static_cast<size_t>(std::count_if(
        watchers_.begin(), watchers_.end(), [kind](const std::shared_ptr<Watcher>& w) { return w->kind == kind; }));
    if (stopping_ || open >= (kind == WatchKind::kWait ? limits_.waits : limits_.streams)) return nullptr;
    watchers_.push_back(watcher);
    // Makes a watch read due at once, so a new watcher need not wait out the interval.
    nextWatchRead_ = Clock::now();
  }
  wake_.notify_one();
  return std::make_unique<Watch>(*this, std::move(watcher));
}

void CardWorker::Unwatch(const Watcher* watcher) {
  std::lock_guard<std::mutex> lock(mutex_);
  watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(),
                                 [watcher](const std::shared_ptr<Watcher>& w) { return w.get() == watcher; }),
                  watchers_.end());
}

CardWorker::Outcome CardWorker::Call(CardCall call, int32_t scanParam) {
  auto outcome = std::make_shared<CardOutcome>();
  outcome->call = call;
  const Clock::time_point start = Clock::now();
  outcome->code = call == CardCall::kReadCard ? calls_.readCardInfo(outcome->text.data())
                                              : calls_.getQrInfo(scanParam, outcome->text.data());
  callerLookout_.Took(static_cast<size_t>(call), Clock::now() - start);
  outcome->text.back() = '\0';
  return outcome;
}

void CardWorker::Observe(const Outcome& outcome) {
  std::vector<std::shared_ptr<Watcher>> watchers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nextWatchRead_ = Clock::now() + pace_.Next(outcome->code, outcome->Text());
    if (stopping_) return;
    watchers = watchers_;
  }
  for (const auto& watcher : watchers) watcher->seen(outcome);
}

// Needs mutex_ held. Takes the oldest call still in time: if A is past its startBy and B is not, B
// is taken and A stays.
std::shared_ptr<CardWorker::Ticket> CardWorker::TakeStartable() {
  const Clock::time_point now = Clock::now();
  const auto startable =
      std::find_if(queue_.begin(), queue_.end(), [now](const std::shared_ptr<Ticket>& t) { return now < t->startBy; });
  if (startable == queue_.end()) return nullptr;
  std::shared_ptr<Ticket> ticket = *startable;
  queue_.erase(startable);
  queued_ = queue_.size();
  return ticket;
}

void CardWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // Calls past their start-by time stay queued until their requests take
    // them out (and answer busy); the worker sleeps as if they were not there.
    if (std::shared_ptr<Ticket> ticket = TakeStartable()) {
      calling_ = true;
      lock.unlock();
      const Outcome outcome = Call(ticket->call, ticket->scanParam);
      lock.lock();
      calling_ = false;
      lock.unlock();
      Hand(*ticket, outcome);
      if (ticket->call == CardCall::kReadCard) Observe(outcome);
      lock.lock();
      lastCallEnd_ = Clock::now();
      lock.unlock();
      idleLookout_.Look(0, [this] { return queued_.load(std::memory_order_relaxed) > 0; });
      lock.lock();
    } else if (watchers_.empty()) {
      wake_.wait(lock);
    } else if (Clock::now() < nextWatchRead_) {
      wake_.wait_until(lock, nextWatchRead_);
    } else {
      calling_ = true;
      lock.unlock();
      Observe(Call(CardCall::kReadCard, 0));
      lock.lock();
      calling_ = false;
    }
  }
}

}  // namespace cardd
