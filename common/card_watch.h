// Watching a reader for cards: the card library has no call that only looks
// for a card, so a watch reads the card at an interval and compares each
// outcome with the one before. cardd's events and waiting reads, and
// cardread --wait and --watch, follow these rules.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

// The pause between two reads of a watch. A read with no card in the field
// ends at the card search, so an empty reader costs little; while a card lies
// on the reader, each read is a whole read.
constexpr std::chrono::milliseconds kCardWatchInterval{250};

// What CardReadCardInfo says when the field is empty.
bool IsNoCard(int32_t code);

enum class CardEvent {
  kNone,        // nothing changed
  kRead,        // a card was laid on (or replaced by another) and read
  kReadFailed,  // a read failed, or failed with another code than the last
  kRemoved,     // the field is empty after a card was read or a read failed
};

// One watcher's view: each outcome of CardReadCardInfo, in order, gives the
// event it makes. A watcher that starts while a card lies on the reader hears
// kRead at its first outcome.
class CardPresence {
 public:
  CardEvent Next(int32_t code, std::string_view line);

 private:
  enum class State { kUnknown, kEmpty, kCard, kFailed };
  State state_ = State::kUnknown;
  int32_t failure_ = 0;
  // Tells one card from the next without keeping its holder data.
  size_t cardDigest_ = 0;
};

// The pause before a watch's next read, from the outcome of the last. With
// the usual interval (kCardWatchInterval, 250 ms): an empty field is looked
// at again after a fifth of it (50 ms), so that a card laid on is read soon;
// a card, or a failure, after the interval, and while the outcomes stay the
// same the pause doubles up to eight intervals (2 s), so that a card left on
// the reader is not read in full four times a second. Any change (another
// card, a failure, the field empty) starts again.
class WatchPace {
 public:
  explicit WatchPace(std::chrono::milliseconds interval = kCardWatchInterval) : interval_(interval) {}

  std::chrono::milliseconds Next(int32_t code, std::string_view line);
  std::chrono::milliseconds emptyField() const { return interval_ / 5; }
  std::chrono::milliseconds longest() const { return interval_ * 8; }

 private:
  std::chrono::milliseconds interval_;
  bool known_ = false;
  int32_t code_ = 0;
  size_t digest_ = 0;
  std::chrono::milliseconds pause_ = interval_;
};

}  // namespace common
