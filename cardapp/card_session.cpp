#include "card_session.h"

#include <array>

#include "apdu_exchange.h"
#include "library_state.h"
#include "card_result_codes.h"

namespace cardapp {

int32_t OpenCardSession() {
  if (g_state.readerHandle <= 0) {
    g_state.readerHandle = g_state.api.init();
    if (g_state.readerHandle < 0) return CARD_E_OPEN_READER;
  }
  const int32_t found = FindCard();
  if (found < 0) return found;
  // The answer to reset is not needed here; the one path that uses it fetches
  // a fresh one.
  std::array<uint8_t, kAnswerToResetAreaSize> answer = {};
  if (g_state.api.proReset(g_state.readerHandle, answer.data()) < 0) return CARD_E_CPU_RESET;
  return 0;
}

int32_t FindCard() {
  if (g_state.api.reset(g_state.readerHandle, 10) < 0) return CARD_E_RF_RESET;
  // The search writes the card's serial number, which nothing reads.
  std::array<int32_t, 2> serial = {};
  if (g_state.api.searchCard(g_state.readerHandle, 1, serial.data()) < 0) return CARD_E_SEARCH_CARD;
  return 0;
}

int32_t CloseCardSession() {
  if (g_state.readerHandle <= 0) return 0;
  g_state.api.proHalt(g_state.readerHandle);
  const int32_t result = g_state.api.exit(g_state.readerHandle);
  if (result < 0) return result;
  g_state.readerHandle = 0;
  return 0;
}

}  // namespace cardapp
