// Counts and times the PC/SC session calls of the whole process, the card
// library's device stand-in included: the program defines pcsc-lite's entry
// points itself, counts and times each call and forwards it to pcsc-lite.
// Linux only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bench {

enum class PcscCall { kEstablishContext, kListReaders, kConnect, kReconnect, kDisconnect, kStatus, kTransmit, kCount };
constexpr size_t kPcscCallKinds = static_cast<size_t>(PcscCall::kCount);

struct PcscCalls {
  std::array<uint64_t, kPcscCallKinds> count{};
  std::array<uint64_t, kPcscCallKinds> nanoseconds{};  // spent inside the calls

  PcscCalls operator-(const PcscCalls& before) const;
  PcscCalls& operator+=(const PcscCalls& more);
};

PcscCalls PcscCallsSoFar();

}  // namespace bench
