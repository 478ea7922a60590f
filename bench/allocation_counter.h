// Counts every heap allocation of the process (malloc, calloc, realloc and the
// aligned forms; operator new goes through malloc). Linux with glibc only: the
// program replaces the allocator entry points and forwards to glibc's own.
#pragma once

namespace bench {

long AllocationCount();

}  // namespace bench
