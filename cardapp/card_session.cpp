#include "card_session.h"

#include <array>

#include "reader_api.h"
#include "result_codes.h"

namespace cardapp {

int32_t OpenCardSession() {
  if (g_readerHandle <= 0) {
    g_readerHandle = g_api.init();
    if (g_readerHandle < 0) return kOpenReaderFailed;
  }
  if (g_api.reset(g_readerHandle, 10) < 0) return kRfResetFailed;
  if (g_api.searchCard(g_readerHandle, 1, g_cardSerial) < 0) return kCardNotFound;
  // The answer to reset is not needed here; the one path that uses it fetches
  // a fresh one. The area is larger than the 100 bytes promised to the driver
  // so that an over-long answer cannot overrun it.
  std::array<uint8_t, 256> answer = {};
  if (g_api.proReset(g_readerHandle, answer.data()) < 0) return kCpuResetFailed;
  return 0;
}

int32_t CloseCardSession() {
  if (g_readerHandle <= 0) return 0;
  g_api.proHalt(g_readerHandle);
  const int32_t result = g_api.exit(g_readerHandle);
  if (result < 0) return result;
  g_readerHandle = 0;
  return 0;
}

}  // namespace cardapp
