#include "bounded_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "lookout.h"
#include "secure_wipe.h"

namespace device {
namespace pcsc {
namespace {

using Clock = std::chrono::steady_clock;

// How long each side looks out for its turn before it sleeps, when that
// pays (common::Lookout). The session's thread looks out for the next step:
// within a read the caller's work between two steps takes microseconds;
// after a read's last step the next comes with the next read, and is not
// looked out for while reads come further apart than the look. The caller
// looks out only for a step that makes no PC/SC call: a call through pcscd
// takes 30 µs or more, and a caller looking through it takes a processor
// from pcscd and the reader's side, which slowed a read by 0.3 ms on two
// cores where sleeping at once costs about 0.1 ms.
constexpr auto kSessionLook = std::chrono::milliseconds(1);
constexpr auto kCallerLook = std::chrono::microseconds(20);
// Per Step; the session's thread's look before its first step has a place of its own.
constexpr size_t kSteps = static_cast<size_t>(Step::LetGo) + 1;
constexpr size_t kBeforeFirstStep = kSteps;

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
  // How long each kind of step took on the session's thread, and how long
  // after each the caller's next step came.
  common::Lookout<kSteps> answerLookout{kCallerLook};
  common::Lookout<kSteps + 1> nextStepLookout{kSessionLook};
  Clock::time_point answeredAt;  // of the last step, written before its turn becomes Answered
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

// Sleeps until done() holds; false when deadline (if any) passed first.
template <typename Done>
bool Sleep(Shared& s, Done done, const Clock::time_point* deadline) {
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

// Wakes the other side if it sleeps.
void Tell(Shared& s) {
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.sleepers == 0) return;
  }
  // After the lock is let go, so that the woken side does not wait for it.
  s.changed.notify_all();
}

void Serve(std::shared_ptr<Shared> shared) {
  Shared& s = *shared;
  size_t last = kBeforeFirstStep;
  for (;;) {
    auto asked = [&] {
      Turn t = TurnOf(s);
      return t != Turn::Caller && t != Turn::Answered;
    };
    s.nextStepLookout.Await(last, asked, [&] { return Sleep(s, asked, nullptr); });
    if (TurnOf(s) != Turn::Session) break;
    last = static_cast<size_t>(s.request.step);
    const Clock::time_point start = Clock::now();
    CarryOut(s.session, s.request, &s.answer);
    common::SecureWipe(s.request.command.data(), s.request.commandLength);
    s.answeredAt = Clock::now();
    s.answerLookout.Took(last, s.answeredAt - start);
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
  // How soon this step came after the last one's answer: the session's
  // thread looks out for the step after that one while steps come soon.
  const Clock::time_point now = Clock::now();
  if (lastStep_ < kSteps) s.nextStepLookout.Took(lastStep_, now - s.answeredAt);
  lastStep_ = static_cast<size_t>(request.step);
  s.request = request;
  s.turn.store(Turn::Session, std::memory_order_release);
  Tell(s);
  const Clock::time_point deadline = now + std::chrono::milliseconds(boundMs_);
  auto answered = [&] { return TurnOf(s) == Turn::Answered; };
  if (!s.answerLookout.Await(lastStep_, answered, [&] { return Sleep(s, answered, &deadline); })) {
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
