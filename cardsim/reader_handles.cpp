/*
 * Two fixed tables hold the open handles, with 0 marking a free entry; both draw their numbers
 * from one counter, last_.
 */
#include "reader_handles.h"

namespace cardsim {

bool ReaderHandles::Holds(HandleKind kind, int32_t handle) const {
  for (int32_t h : table(kind))
    if (h != 0 && h == handle) return true;
  return false;
}

bool ReaderHandles::AnyOpen() const {
  for (size_t i = 0; i < kPerKind; ++i)
    if (reader_[i] != 0 || scanner_[i] != 0) return true;
  return false;
}

bool ReaderHandles::Full(HandleKind kind) const {
  for (int32_t h : table(kind))
    if (h == 0) return false;
  return true;
}

int32_t ReaderHandles::Open(HandleKind kind) {
  for (int32_t& entry : table(kind)) {
    if (entry != 0) continue;
    do {
      // After 0x7FFF the count restarts at 1, skipping numbers open in either table: with 1 still
      // open, the next handle is 2.
      last_ = last_ >= 0x7FFF ? 1 : last_ + 1;
    } while (Holds(HandleKind::Reader, last_) || Holds(HandleKind::Scanner, last_));
    entry = last_;
    return entry;
  }
  return 0;
}

void ReaderHandles::Close(HandleKind kind, int32_t handle) {
  for (int32_t& h : table(kind))
    if (h == handle) h = 0;
}

}  // namespace cardsim
