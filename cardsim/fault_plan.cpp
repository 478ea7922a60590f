/*
 * Keeps one call counter per operation and compares it with the profile's ranges, and works out
 * altered answer lengths without touching the answer itself.
 */
#include "fault_plan.h"

#include <chrono>
#include <thread>

namespace cardsim {
namespace {

bool CountsFromLoad(Operation op) { return op == Operation::DevOpen || op == Operation::ScannerOpen; }

}  // namespace

void FaultPlan::StartSession() {
  for (size_t i = 0; i < kOperationCount; ++i)
    if (!CountsFromLoad(static_cast<Operation>(i))) calls_[i] = 0;
}

bool FaultPlan::Fails(Operation op) {
  int call = ++calls_[static_cast<size_t>(op)];
  for (const FailingOperation& f : profile_.failingOperations) {
    if (f.operation != op || call < f.fromCall) continue;
    // With fromCall 3 and count 2, calls 3 and 4 fail and call 5 succeeds again.
    if (f.count == 0 || call < f.fromCall + f.count) return true;
  }
  return false;
}

void FaultPlan::AwaitCardAnswer() const {
  if (profile_.cardAnswerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(profile_.cardAnswerMs));
}

size_t FaultPlan::AnswerLength(Interface target, uint8_t ins, size_t length, size_t maximum) const {
  for (const AnswerLengthFault& f : profile_.answerLengths) {
    if (f.target != target || f.ins != ins) continue;
    size_t drop = static_cast<size_t>(f.dropBytes);
    // Bytes are dropped before any are added: length 10 with 4 dropped and 6 added gives 12.
    // Matching entries apply in turn, each to the result of the one before.
    length = drop < length ? length - drop : 0;
    length += static_cast<size_t>(f.addBytes);
    if (length > maximum) length = maximum;
  }
  return length;
}

}  // namespace cardsim
