// Processor time (user plus system) of this whole process and of another one,
// for the benchmarks' CPU per read: a wait that spins shows here even when it
// costs no latency.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace bench {

using CpuTime = std::chrono::microseconds;

// Of every thread of this process, so far.
CpuTime ProcessCpuTime();
// Of process pid so far (from /proc/PID/stat); -1 µs when it cannot be read.
CpuTime CpuTimeOf(pid_t pid);
// The first process whose command is name (pcscd), or -1.
pid_t ProcessNamed(const char* name);

}  // namespace bench
