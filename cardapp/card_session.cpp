#include "card_session.h"

#include <array>

#include "library_state.h"
#include "result_codes.h"

namespace cardapp {

int32_t OpenCardSession() {
  if (g_state.readerHandle <= 0) {
    g_state.readerHandle = g_state.api.init();
    if (g_state.readerHandle < 0) return common::kOpenReaderFailed;
  }
  if (g_state.api.reset(g_state.readerHandle, 10) < 0) return common::kRfResetFailed;
  if (g_state.api.searchCard(g_state.readerHandle, 1, g_state.cardSerial) < 0) return common::kCardNotFound;
  // The answer to reset is not needed here; the one path that uses it fetches
  // a fresh one. The area is larger than the 100 bytes promised to the driver
  // so that an over-long answer cannot overrun it.
  std::array<uint8_t, 256> answer = {};
  if (g_state.api.proReset(g_state.readerHandle, answer.data()) < 0) return common::kCpuResetFailed;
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
