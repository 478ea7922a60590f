#include "bounded_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "secure_wipe.h"

namespace device {
namespace pcsc {
namespace {

using Clock = std::chrono::steady_clock;

// How long each side watches for its turn before it sleeps. The session's
// thread watches for the next step for a while: the caller's work between
// two steps takes microseconds. The caller watches only for a step that
// makes no PC/SC call: a call through pcscd takes 30 µs or more, and a
// caller watching through it takes a processor from pcscd and the reader's
// side, which slowed a read by 0.3 ms on two cores where sleeping at once
// costs about 0.1 ms.
constexpr auto kSessionWatch = std::chrono::milliseconds(1);
constexpr auto kCallerWatch = std::chrono::microseconds(20);

// Whose turn it is.
enum class Turn : uint8_t {
  Caller,    // the caller may write a request
  Session,   // the session's thread carries the request out
  Answered,  // the caller may read the answer
  GivenUp,   // the caller left the request to the session's thread
  Stop,      // the session's thread ends the session and returns
};

}  // namespace

struct BoundedSession::Shared {
  Shared(Functions& functions, const PcscSettings& settings) : session(functions, settings) {}

  ReaderSession session;
  CardRequest request;
  CardAnswer answer;
  std::atomic<Turn> turn{Turn::Caller};
  std::atomic<bool> ended{false};  // the session's thread has returned
  std::mutex lock;                 // guards sleepers, and the sleeping itself
  std::condition_variable changed;
  int sleepers = 0;
};

namespace {

using Shared = BoundedSession::Shared;

Turn TurnOf(const Shared& s) { return s.turn.load(std::memory_order_acquire); }

// The card's or module's answer, once handed over or given up.
void WipeAnswer(CardAnswer& answer) {
  common::SecureWipe(answer.bytes.data(), answer.length);
  common::SecureWipe(answer.serial.data(), answer.serial.size());
}

// Waits until done() holds: watching, then asleep. False when deadline
// (if any) passed first.
template <typename Done>
bool Await(Shared& s, Done done, Clock::duration watch, const Clock::time_point* deadline) {
  const Clock::time_point watchEnd = Clock::now() + watch;
  while (!done()) {
    Clock::time_point now = Clock::now();
    if (deadline != nullptr && now >= *deadline) return false;
    if (now >= watchEnd) {
      std::unique_lock<std::mutex> lock(s.lock);
      ++s.sleepers;
      bool met = true;
      if (deadline != nullptr) {
        met = s.changed.wait_until(lock, *deadline, done);
      } else {
        s.changed.wait(lock, done);
      }
      --s.sleepers;
      return met;
    }
    std::this_thread::yield();
  }
  return true;
}

// Wakes the other side if it sleeps.
void Tell(Shared& s) {
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.sleepers > 0) s.changed.notify_all();
}

void Serve(std::shared_ptr<Shared> shared) {
  Shared& s = *shared;
  for (;;) {
    Await(s, [&] { Turn t = TurnOf(s); return t != Turn::Caller && t != Turn::Answered; }, kSessionWatch, nullptr);
    if (TurnOf(s) != Turn::Session) break;
    CarryOut(s.session, s.request, &s.answer);
    common::SecureWipe(s.request.command.data(), s.request.commandLength);
    Turn carried = Turn::Session;
    // Given up meanwhile: nobody waits for the answer, and the session ends.
    if (!s.turn.compare_exchange_strong(carried, Turn::Answered, std::memory_order_acq_rel)) {
      WipeAnswer(s.answer);
      break;
    }
    Tell(s);
  }
  s.session.End();
  s.ended.store(true, std::memory_order_release);
}

}  // namespace

BoundedSession::BoundedSession(Functions& functions, const PcscSettings& settings)
    : boundMs_(settings.timeoutMs), shared_(std::make_shared<Shared>(functions, settings)) {
  if (boundMs_ > 0) thread_ = std::thread(Serve, shared_);
}

BoundedSession::~BoundedSession() {
  if (!thread_.joinable()) return;
  Turn idle = Turn::Caller;
  if (shared_->turn.compare_exchange_strong(idle, Turn::Stop, std::memory_order_acq_rel)) {
    Tell(*shared_);
    thread_.join();
  } else if (shared_->ended.load(std::memory_order_acquire)) {
    thread_.join();
  } else {
    // Stuck: the thread keeps what it works on and ends when the call returns.
    thread_.detach();
  }
}

bool BoundedSession::Run(const CardRequest& request, CardAnswer* answer) {
  Shared& s = *shared_;
  if (boundMs_ == 0) {
    CarryOut(s.session, request, answer);
    return true;
  }
  s.request = request;
  s.turn.store(Turn::Session, std::memory_order_release);
  Tell(s);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs_);
  if (!Await(s, [&] { return TurnOf(s) == Turn::Answered; }, kCallerWatch, &deadline)) {
    Turn carrying = Turn::Session;
    if (s.turn.compare_exchange_strong(carrying, Turn::GivenUp, std::memory_order_acq_rel)) {
      Tell(s);
      return false;
    }
    // It came back just as the bound passed.
  }
  *answer = s.answer;
  WipeAnswer(s.answer);
  s.turn.store(Turn::Caller, std::memory_order_release);
  return true;
}

bool BoundedSession::Stuck() const {
  return TurnOf(*shared_) == Turn::GivenUp && !shared_->ended.load(std::memory_order_acquire);
}

}  // namespace pcsc
}  // namespace device
