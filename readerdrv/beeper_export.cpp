// The reader's beeper.
#include "device_api.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

int32_t CARD_CALL Reader_Beep(int32_t handle, int32_t time) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  // The reader takes the time twice: as given, and plus 10 as one byte.
  const int32_t second = static_cast<uint8_t>(static_cast<uint32_t>(time) + 10u);
  dev_beep(handle, time, second, 1);  // a silent beeper is no failure
  return CARD_OK;
}
