/*
 * Creates the driver's one entry lock on first use.
 */
#include "entry_serialisation.h"

namespace readerdrv {

common::EntryLock& DriverEntryLock() {
  static common::EntryLock lock;
  return lock;
}

}  // namespace readerdrv
