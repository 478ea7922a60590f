#include "entry_lock.h"

namespace common {

EntryGuard::EntryGuard(EntryLock& lock) : lock_(lock) {
  const std::thread::id self = std::this_thread::get_id();
  // Only this thread ever stores its own id, so reading it back here cannot
  // race with a change that matters.
  if (lock_.owner_.load(std::memory_order_relaxed) == self) return;
  lock_.mutex_.lock();
  lock_.owner_.store(self, std::memory_order_relaxed);
  held_ = true;
}

EntryGuard::~EntryGuard() {
  if (!held_) return;
  lock_.owner_.store(std::thread::id(), std::memory_order_relaxed);
  lock_.mutex_.unlock();
}

}  // namespace common
