#include "card_worker.h"

#include <algorithm>
#include <cstring>

namespace cardd {

using Clock = std::chrono::steady_clock;

std::string_view CardOutcome::Text() const { return std::string_view(text.data(), strnlen(text.data(), text.size())); }

struct CardWorker::Ticket {
  CardCall call;
  int32_t scanParam;
  Delivery done;
};

struct CardWorker::Watcher {
  WatchKind kind;
  Delivery seen;
};

CardWorker::CardWorker(const common::CardCalls& calls, const Limits& limits, std::chrono::milliseconds watchInterval)
    : calls_(calls), limits_(limits), watchInterval_(watchInterval), thread_([this] { Run(); }) {}

CardWorker::~CardWorker() { Stop(); }

void CardWorker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  watchers_.clear();
}

std::shared_ptr<CardWorker::Ticket> CardWorker::Submit(CardCall call, int32_t scanParam, Delivery done) {
  auto ticket = std::make_shared<Ticket>(Ticket{call, scanParam, std::move(done)});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || queue_.size() >= limits_.queued) return nullptr;
    queue_.push_back(ticket);
  }
  wake_.notify_one();
  return ticket;
}

bool CardWorker::Withdraw(const std::shared_ptr<Ticket>& ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto queued = std::find(queue_.begin(), queue_.end(), ticket);
  if (queued == queue_.end()) return false;
  queue_.erase(queued);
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
  outcome->code = call == CardCall::kReadCard ? calls_.readCardInfo(outcome->text.data())
                                              : calls_.getQrInfo(scanParam, outcome->text.data());
  outcome->text.back() = '\0';
  return outcome;
}

void CardWorker::Observe(const Outcome& outcome) {
  std::vector<std::shared_ptr<Watcher>> watchers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nextWatchRead_ = Clock::now() + watchInterval_;
    if (stopping_) return;
    watchers = watchers_;
  }
  for (const auto& watcher : watchers) watcher->seen(outcome);
}

void CardWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!queue_.empty()) {
      const std::shared_ptr<Ticket> ticket = queue_.front();
      queue_.pop_front();
      lock.unlock();
      const Outcome outcome = Call(ticket->call, ticket->scanParam);
      ticket->done(outcome);
      if (ticket->call == CardCall::kReadCard) Observe(outcome);
      lock.lock();
    } else if (watchers_.empty()) {
      wake_.wait(lock);
    } else if (Clock::now() < nextWatchRead_) {
      wake_.wait_until(lock, nextWatchRead_);
    } else {
      lock.unlock();
      Observe(Call(CardCall::kReadCard, 0));
      lock.lock();
    }
  }
}

}  // namespace cardd
