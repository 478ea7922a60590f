// Instructions executed in user space by the calling thread, from the
// processor's counter (Linux perf events), a figure that the load of a shared
// machine does not disturb. Many virtual machines offer no such counter.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

class InstructionCounter {
 public:
  InstructionCounter();
  ~InstructionCounter();
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  bool available() const { return fd_ >= 0; }
  // Why there is no counter, when there is none.
  const std::string& reason() const { return reason_; }
  // Instructions counted since the counter was opened; 0 without a counter.
  uint64_t Read() const;

 private:
  int fd_ = -1;
  std::string reason_;
};

}  // namespace bench
