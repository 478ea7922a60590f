// The lock around the libraries' entry points: other threads wait their turn,
// a nested call on the same thread is refused and leaves the lock held.
#include "entry_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using common::EntryGuard;
using common::EntryLock;

TEST(EntryLock, NestedCallOnTheSameThreadIsRefusedAndTheOuterCallKeepsTheLock) {
  EntryLock lock;
  auto outer = std::make_unique<EntryGuard>(lock);
  ASSERT_FALSE(outer->Refused());
  {
    EntryGuard nested(lock);
    EXPECT_TRUE(nested.Refused());
  }
  // Leaving the nested call must not have released the outer one's lock.
  std::atomic<bool> otherEntered{false};
  std::thread other([&] {
    EntryGuard g(lock);
    otherEntered = !g.Refused();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(otherEntered) << "another thread got in while the outer call was running";
  EXPECT_TRUE(EntryGuard(lock).Refused()) << "still inside the outer call";
  outer.reset();
  other.join();
  EXPECT_TRUE(otherEntered) << "the waiting thread gets in once the outer call has returned";
  EXPECT_FALSE(EntryGuard(lock).Refused());
}

TEST(EntryLock, EachThreadIsRefusedOnlyInsideItsOwnCall) {
  EntryLock lock;
  std::atomic<int> entered{0};
  std::atomic<int> refusedNested{0};
  std::atomic<int> overlapping{0};
  std::atomic<int> inside{0};
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      EntryGuard g(lock);
      if (g.Refused()) continue;
      if (++inside > 1) ++overlapping;
      ++entered;
      EntryGuard nested(lock);
      if (nested.Refused()) ++refusedNested;
      --inside;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(entered, 600) << "no call from another thread may be refused";
  EXPECT_EQ(refusedNested, 600);
  EXPECT_EQ(overlapping, 0);
}

}  // namespace
