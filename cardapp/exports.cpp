// The three exports of the card library.
#include "card_session.h"
#include "holder_info.h"
#include "messages.h"
#include "callconv.h"
#include "module_entry.h"
#include "library_state.h"
#include "result_codes.h"

using namespace cardapp;

CARD_API int32_t CARD_CALL CardReadCardInfo(char* info) {
  if (!plat::ModuleAttachSucceeded()) return common::kLibraryLoadError;
  if (info == nullptr) return common::kBadParameter;
  int32_t result = OpenCardSession();
  if (result < 0) {
    CloseCardSession();
    return result;
  }
  result = ReadHolderInfo(info);
  CloseCardSession();
  return result < 0 ? result : 0;
}

CARD_API int32_t CARD_CALL CardGetQrInfo(int32_t scanParam, char* qrText) {
  if (!plat::ModuleAttachSucceeded()) return common::kLibraryLoadError;
  if (qrText == nullptr) return common::kBadParameter;
  return g_state.api.getQrInfo(g_state.readerHandle, scanParam, qrText);
}

CARD_API int32_t CARD_CALL CardGetErrMessage(int32_t code, char* message) {
  if (message != nullptr) FormatResultMessage(code, message);
  return 0;
}
