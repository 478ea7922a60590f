// The backend of this device library, one per process. The opens (dev_open,
// hy_open_device) look at the configuration first and, when nothing is open
// and it has changed, replace the backend; every other entry point uses the
// backend as it is. Calls are serialised, and nothing thrown inside leaves
// through an entry point.
#pragma once

#include <cstdint>
#include <mutex>

#include "backend.h"

namespace device {

std::mutex& BackendLock();
// The current backend; the caller holds BackendLock().
DeviceBackend& CurrentBackend();
// Re-reads the configuration and rebuilds the backend if it changed and
// nothing is open; the caller holds BackendLock().
void RefreshBackend();

// Runs action on the backend; failure if it throws.
template <typename Action>
int32_t OnBackend(int32_t failure, Action action) noexcept {
  try {
    std::lock_guard<std::mutex> lock(BackendLock());
    return action(CurrentBackend());
  } catch (...) {
    return failure;
  }
}

// The same for the opens, after refreshing the backend.
template <typename Action>
int32_t OnFreshBackend(int32_t failure, Action action) noexcept {
  try {
    std::lock_guard<std::mutex> lock(BackendLock());
    RefreshBackend();
    return action(CurrentBackend());
  } catch (...) {
    return failure;
  }
}

// Runs an entry point's operation: the opens refresh the backend first; a
// failure inside answers as the operation's kind says a failure reads.
template <typename Action>
int32_t RunOperation(devops::ResultKind kind, Action action) noexcept {
  bool opens = kind == devops::ResultKind::ReaderHandle || kind == devops::ResultKind::ScannerHandle;
  return opens ? OnFreshBackend(devops::Failure(kind), action) : OnBackend(devops::Failure(kind), action);
}

}  // namespace device

// Defines the entry point of one row of the operation list over the backend.
#define DEVICE_ENTRY_POINT(Method, name, kind, params, args)                                                      \
  int32_t CARD_CALL name params {                                                                               \
    return device::RunOperation(devops::ResultKind::kind, [&](device::DeviceBackend& backend_) { return backend_.Method args; }); \
  }
