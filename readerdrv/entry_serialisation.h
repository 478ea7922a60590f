// The driver's entry points run one at a time: the reader, keptAnswer,
// cpuParameter and the sector keys are shared by every caller in the process.
// Each entry point that touches any of them begins with
//   const common::EntryGuard guard(readerdrv::DriverEntryLock());
//   if (guard.Refused()) return CARD_E_NESTED_CALL;
// so that another thread waits its turn and a call from a window procedure
// run by the driver's own message pump is refused instead of waiting for
// itself. The entry points that only answer a fixed value take no lock.
#pragma once

#include "entry_lock.h"

namespace readerdrv {

common::EntryLock& DriverEntryLock();

}  // namespace readerdrv
