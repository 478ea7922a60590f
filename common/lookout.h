// Waiting for what another thread makes: looking out for it for a moment,
// yielding the processor, and only then sleeping. A sleeping thread's
// wake-up costs tens of microseconds on these machines, so an outcome that
// comes within microseconds (a simulated card, the next step of a read) is
// best looked out for. One that takes milliseconds (a real reader, a call
// through pcscd) is best slept through: looking would never catch it and
// would only keep a processor from the work waited for. So a lookout
// remembers how long the last outcome of each kind took, as its maker
// measured it, and looks out only when that was shorter than its look.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace common {

template <size_t Kinds>
class Lookout {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Lookout(Clock::duration look) : look_(look) {}

  // How long the last outcome of kind took; until told, a look is tried.
  void Took(size_t kind, Clock::duration took) { last_[kind].store(took.count(), std::memory_order_relaxed); }
  bool Pays(size_t kind, Clock::duration look) const {
    return last_[kind].load(std::memory_order_relaxed) < look.count();
  }
  bool Pays(size_t kind) const { return Pays(kind, look_); }

  // Looks out for done() for at most the look (this lookout's, or one of the
  // caller's) when that pays; whether done() holds.
  template <typename Done>
  bool Look(size_t kind, Done done) const {
    return Look(kind, done, look_);
  }
  template <typename Done>
  bool Look(size_t kind, Done done, Clock::duration look) const {
    if (done()) return true;
    if (!Pays(kind, look)) return false;
    const Clock::time_point until = Clock::now() + look;
    while (Clock::now() < until) {
      std::this_thread::yield();
      if (done()) return true;
    }
    return false;
  }

  // Looks out, then leaves the wait to sleep(), which gives its outcome.
  template <typename Done, typename Sleep>
  bool Await(size_t kind, Done done, Sleep sleep) const {
    return Look(kind, done) || sleep();
  }

 private:
  const Clock::duration look_;
  std::array<std::atomic<Clock::rep>, Kinds> last_{};
};

}  // namespace common
