// The card library's entry points as this program imports them: by name,
// bound when the program is loaded, so that it does not start without the
// library.
#pragma once

#include "card_calls.h"

namespace cardtest {

common::CardCalls ImportedCardCalls();

}  // namespace cardtest
