// Counts the PC/SC session calls of the whole process, the card library's
// device stand-in included: the program defines pcsc-lite's entry points
// itself, counts each call and forwards it to pcsc-lite. Linux only.
#pragma once

#include <cstdint>

namespace bench {

struct PcscCalls {
  uint64_t establishContext = 0;
  uint64_t listReaders = 0;
  uint64_t connect = 0;
  uint64_t reconnect = 0;
  uint64_t disconnect = 0;
  uint64_t status = 0;
  uint64_t transmit = 0;

  PcscCalls operator-(const PcscCalls& before) const;
};

PcscCalls PcscCallsSoFar();

}  // namespace bench
