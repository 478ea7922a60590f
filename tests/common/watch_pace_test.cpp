// The pace of a card watch: the empty field looked at often, a card that
// stays read less and less often, any change starting again.
#include <gtest/gtest.h>

#include "card_result_codes.h"
#include "card_watch.h"

namespace {

using namespace std::chrono_literals;

struct Read {
  int32_t code;
  const char* line;
  std::chrono::milliseconds pause;  // before the next read
};

TEST(WatchPace, DoublesWhileTheOutcomeStaysAndStartsAgainAtAnyChange) {
  const Read reads[] = {
      {CARD_E_SEARCH_CARD, "", 50ms},  // the empty field, looked at often
      {CARD_E_SEARCH_CARD, "", 50ms},  {0, "A|", 250ms},    {0, "A|", 500ms},
      {0, "A|", 1000ms},               {0, "A|", 2000ms},   {0, "A|", 2000ms},  // the longest pause
      {0, "B|", 250ms},                                                         // another card
      {0, "B|", 500ms},                {-200014, "", 250ms},                    // a failure
      {-200014, "", 500ms},            {-200015, "", 250ms},                    // another failure
      {CARD_E_SEARCH_CARD, "", 50ms},  {0, "B|", 250ms},                        // taken away, laid on again
  };
  common::WatchPace pace;
  for (size_t i = 0; i < std::size(reads); ++i) {
    EXPECT_EQ(pace.Next(reads[i].code, reads[i].line), reads[i].pause) << "read " << i;
  }
}

TEST(WatchPace, ScalesWithItsInterval) {
  common::WatchPace pace(10ms);
  EXPECT_EQ(pace.Next(CARD_E_SEARCH_CARD, ""), 2ms);
  for (auto pause : {10ms, 20ms, 40ms, 80ms, 80ms}) EXPECT_EQ(pace.Next(0, "A|"), pause);
}

}  // namespace
