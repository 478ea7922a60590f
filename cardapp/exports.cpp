// The three exports of the card library, as the public header declares them.
#include "cardapp.h"
#include "readerdrv.h"
#include "card_session.h"
#include "entry_lock.h"
#include "holder_info.h"
#include "messages.h"
#include "callconv.h"
#include "module_entry.h"
#include "library_state.h"
#include "card_result_codes.h"

using namespace cardapp;

namespace {
// The session handle, the holder fields and the PSAM factors are one per
// process: a read or QR call runs alone. A second thread waits its turn; a
// call from a message handler that the driver's pump runs inside a call on
// the same thread is refused (waiting there would never end).
// CardGetErrMessage keeps no state and takes no lock.
common::EntryLock g_entryLock;
}  // namespace

CARD_API int32_t CARD_CALL CardReadCardInfo(char* info) {
  if (!plat::ModuleAttachSucceeded()) return CARD_E_LIBRARY_LOAD;
  if (info == nullptr) return CARD_E_BAD_PARAMETER;
  const common::EntryGuard guard(g_entryLock);
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  int32_t result = OpenCardSession();
  if (result < 0) {
    CloseCardSession();
    return result;
  }
  result = ReadHolderInfo(info);
  CloseCardSession();
  return result < 0 ? result : 0;
}

// The caller's text buffer goes to the driver as it is.
static_assert(CARD_QR_TEXT_SIZE == READER_QR_TEXT_SIZE, "a caller's QR text holds the driver's");

CARD_API int32_t CARD_CALL CardGetQrInfo(int32_t scanParam, char* qrText) {
  if (!plat::ModuleAttachSucceeded()) return CARD_E_LIBRARY_LOAD;
  if (qrText == nullptr) return CARD_E_BAD_PARAMETER;
  const common::EntryGuard guard(g_entryLock);
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  return g_state.api.getQrInfo(g_state.readerHandle, scanParam, qrText);
}

CARD_API int32_t CARD_CALL CardGetErrMessage(int32_t code, char* message) {
  if (message != nullptr) FormatResultMessage(code, message);
  return 0;
}
