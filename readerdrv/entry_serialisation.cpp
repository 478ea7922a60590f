#include "entry_serialisation.h"

namespace readerdrv {

EntryLock& DriverEntryLock() {
  static EntryLock lock;
  return lock;
}

}  // namespace readerdrv
