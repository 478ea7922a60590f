#include "card_watch.h"

#include <algorithm>
#include <functional>

#include "card_result_codes.h"

namespace common {

bool IsNoCard(int32_t code) { return code == CARD_E_SEARCH_CARD; }

CardEvent CardPresence::Next(int32_t code, std::string_view line) {
  const State before = state_;
  if (IsNoCard(code)) {
    state_ = State::kEmpty;
    return before == State::kCard || before == State::kFailed ? CardEvent::kRemoved : CardEvent::kNone;
  }
  if (code != 0) {
    const bool same = before == State::kFailed && failure_ == code;
    state_ = State::kFailed;
    failure_ = code;
    return same ? CardEvent::kNone : CardEvent::kReadFailed;
  }
  const size_t digest = std::hash<std::string_view>{}(line);
  // The digest counts only while the state is kCard: the same card read again after a failure
  // gives kRead once more.
  const bool same = before == State::kCard && cardDigest_ == digest;
  state_ = State::kCard;
  cardDigest_ = digest;
  return same ? CardEvent::kNone : CardEvent::kRead;
}

std::chrono::milliseconds WatchPace::Next(int32_t code, std::string_view line) {
  const size_t digest = std::hash<std::string_view>{}(line);
  const bool same = known_ && code == code_ && digest == digest_;
  known_ = true;
  code_ = code;
  digest_ = digest;
  if (IsNoCard(code)) return emptyField();
  pause_ = same ? std::min(2 * pause_, longest()) : interval_;
  return pause_;
}

}  // namespace common
