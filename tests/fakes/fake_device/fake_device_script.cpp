/*
 * Keeps one ring of queued answers per operation and one record of calls shared by all operations.
 * A test resets, queues answers or sets a default, then runs the component above; each fake export
 * ends in FakeDevice_Record, which logs the call and picks its answer. All of this is global
 * state, so a script lasts until the next reset.
 */
#include "fake_device_script.h"

#include <array>
#include <cstring>

namespace {

constexpr int kQueueCapacity = 16;
constexpr int kCallCapacity = 128;
constexpr int kOpCount = static_cast<int>(FakeOp::Count);

struct AnswerQueue {
  std::array<FakeAnswer, kQueueCapacity> answers;
  int head;
  int count;
  bool hasDefault;
  FakeAnswer fallback;
};

std::array<AnswerQueue, kOpCount> g_queues;
std::array<FakeCall, kCallCapacity> g_calls;
int g_callCount = 0;

// Zeroes the serial, value and reported length too, so an unscripted call gives predictable
// out-parameters.
FakeAnswer BuiltInDefault(FakeOp op) {
  FakeAnswer answer = {};
  answer.dataLength = -1;
  if (op == FakeOp::DevOpen) answer.result = 0x55;
  return answer;
}

}  // namespace

void FakeDevice_Reset() {
  // Old answers stay in memory but cannot be reached once count and hasDefault are cleared.
  for (AnswerQueue& queue : g_queues) {
    queue.head = 0;
    queue.count = 0;
    queue.hasDefault = false;
  }
  g_callCount = 0;
}

void FakeDevice_Push(FakeOp op, const FakeAnswer* answer) {
  AnswerQueue& queue = g_queues[static_cast<int>(op)];
  // With 16 answers waiting, a further one is dropped and the queue stays as it was.
  if (queue.count == kQueueCapacity) return;
  // The ring wraps: head 14 with 3 waiting puts the new answer in slot 1.
  queue.answers[(queue.head + queue.count) % kQueueCapacity] = *answer;
  ++queue.count;
}

void FakeDevice_SetDefault(FakeOp op, const FakeAnswer* answer) {
  AnswerQueue& queue = g_queues[static_cast<int>(op)];
  queue.fallback = *answer;
  queue.hasDefault = true;
}

int32_t FakeDevice_CallCount() { return g_callCount; }

bool FakeDevice_GetCall(int32_t index, FakeCall* call) {
  if (index < 0 || index >= g_callCount) return false;
  *call = g_calls[index];
  return true;
}

void FakeDevice_Record(FakeOp op, const int32_t* args, int32_t argCount, const void* bytes, int32_t byteCount,
                       FakeAnswer* answer) {
  // Past 128 calls nothing more is recorded, yet answers are still handed out.
  if (g_callCount < kCallCapacity) {
    FakeCall& call = g_calls[g_callCount++];
    call = {};
    call.op = op;
    call.argCount = argCount < 6 ? argCount : 6;
    for (int i = 0; i < call.argCount; ++i) call.args[i] = args[i];
    if (bytes != nullptr && byteCount > 0) {
      call.byteCount = byteCount < kFakeCapturedCapacity ? byteCount : kFakeCapturedCapacity;
      std::memcpy(call.bytes, bytes, call.byteCount);
    }
  }
  AnswerQueue& queue = g_queues[static_cast<int>(op)];
  if (queue.count > 0) {
    *answer = queue.answers[queue.head];
    queue.head = (queue.head + 1) % kQueueCapacity;
    --queue.count;
  } else {
    *answer = queue.hasDefault ? queue.fallback : BuiltInDefault(op);
  }
}
