// Entry points kept for callers written against other readers: they have
// nothing to do with this one and always succeed.
#include "readerdrv_exports.h"
#include "card_result_codes.h"

// Also exported as Reader_Anticoll and Reader_Select: the reader's card
// search does request, anticollision and selection in one step.
int32_t CARD_CALL Reader_Request(int32_t unused1, int32_t unused2, int32_t unused3) {
  (void)unused1;
  (void)unused2;
  (void)unused3;
  return CARD_OK;
}

// Also exported as Reader_Config_Card: the reader resets its field and picks
// the card type by itself when it searches.
int32_t CARD_CALL Reader_Reset(int32_t handle, int32_t unused) {
  (void)handle;
  (void)unused;
  return CARD_OK;
}
