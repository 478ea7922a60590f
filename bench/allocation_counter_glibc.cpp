/*
 * Replaces the process's allocation functions with wrappers that add one to a shared counter and
 * then forward to glibc's __libc_ functions; AllocationCount() reads the running total, so a
 * stretch of code is measured by the difference between two readings.
 */
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "allocation_counter.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
// Constant-initialised, so it is ready for allocations made before main.
std::atomic<long> g_allocations{0};
}

namespace bench {
long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

// Defined in the program, these take the place of glibc's for every library
// of the process.
extern "C" {

void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  // Counted even when the block is resized in place.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}

// memalign does the counting, so one call adds one, not two.
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
