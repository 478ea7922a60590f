#include "card_calls.h"
#include "cardapp_imports.h"

namespace cardtest {

CardCalls ImportedCardCalls() { return {CardReadCardInfo, CardGetQrInfo, CardGetErrMessage}; }

}  // namespace cardtest
