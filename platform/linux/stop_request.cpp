#include "stop_request.h"

#include <signal.h>

#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

bool g_stopRequested = false;

}  // namespace

void CatchStopRequests() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool WaitForStopRequest(std::chrono::milliseconds time) {
  // sigtimedwait consumes the signal, so the flag remembers it for later calls.
  if (g_stopRequested) return true;
  const sigset_t signals = StopSignals();
  // A fixed deadline keeps interruptions from lengthening the wait.
  const auto deadline = std::chrono::steady_clock::now() + time;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
    if (sigtimedwait(&signals, nullptr, &wait) > 0) return g_stopRequested = true;
    if (errno != EINTR) return false;  // EAGAIN: the time is over
  }
}

// Pending for the process while every thread holds the signal, so the wait takes it.
void RequestStop() { kill(getpid(), SIGTERM); }

}  // namespace plat
