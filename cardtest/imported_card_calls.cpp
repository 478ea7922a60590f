/*
 * Bundles the card library's three imported functions into one CardCalls value.
 */
#include "imported_card_calls.h"

#include "cardapp.h"

namespace cardtest {

common::CardCalls ImportedCardCalls() { return {CardReadCardInfo, CardGetQrInfo, CardGetErrMessage}; }

}  // namespace cardtest
