// One call at a time into a library. A call from another thread waits until
// the running one has returned; a call made on the thread that is already
// inside (a window procedure run by the message pump in the middle of a
// call) is refused at once, since waiting for itself would never end.
// std::mutex and std::thread::id behave alike on both systems (mingw-w64's
// posix thread model), so nothing here goes through the platform layer.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace common {

class EntryLock {
 public:
  EntryLock() = default;
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;

 private:
  friend class EntryGuard;
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

// Holds the lock for one entry point's call, unless the call is nested.
class EntryGuard {
 public:
  explicit EntryGuard(EntryLock& lock);
  ~EntryGuard();
  EntryGuard(const EntryGuard&) = delete;
  EntryGuard& operator=(const EntryGuard&) = delete;

  // The call came from inside a running call on the same thread: it must
  // return CARD_E_NESTED_CALL (card_result_codes.h) and touch nothing.
  bool Refused() const { return !held_; }

 private:
  EntryLock& lock_;
  bool held_ = false;
};

}  // namespace common
