// Opening and closing the reader around one card read.
#pragma once

#include <cstdint>

namespace cardapp {

// Opens the reader unless a session is still open, resets the RF module, finds
// and activates the card and fetches its answer to reset. Returns >= 0, or the
// library's fixed code of the failing step.
int32_t OpenCardSession();

// Resets the RF module, then finds and activates the card. Returns 0, or the
// library's fixed code of the failing step.
int32_t FindCard();

// Halts the card and closes the reader. A failed close keeps the handle, so
// the next read works on it (a stale session) instead of reopening.
int32_t CloseCardSession();

}  // namespace cardapp
