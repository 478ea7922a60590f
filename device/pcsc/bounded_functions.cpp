/*
 * Runs card calls on one worker thread and gives up waiting for them after a set time. A caller
 * writes its request into Shared under the lock, Finished hands it over, and the worker carries it
 * out unlocked, then clears busy and wakes the caller, who copies the answer out. There is room
 * for one request only, so while busy is set further card calls are turned away. Shared belongs to
 * both sides, which lets a stuck worker outlive the object.
 */
#include "bounded_functions.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace device {
namespace pcsc {

namespace {
constexpr size_t kMostStates = 16;
// Room for 255 characters and the final zero; longer reader names are cut by snprintf.
constexpr size_t kNameSize = 256;
constexpr size_t kBufferSize = 300;  // a short command or response, with room to spare
}  // namespace

// One request and its answer, owned by the worker as much as by the caller.
struct BoundedFunctions::Shared {
  enum class Kind { GetStatusChange, Connect, Reconnect, Disconnect, Status, Transmit };

  // Guards the flags and the deferred list. The request and answer fields belong to the worker,
  // without the lock, from the hand-over until busy is cleared.
  std::mutex lock;
  std::condition_variable changed;
  bool pending = false;  // a request waits for the worker
  bool busy = false;     // the worker has a request that has not come back
  bool stop = false;

  // Not owned. It must outlive even a detached worker, which still calls through it when its stuck
  // call returns.
  Functions* inner = nullptr;
  Kind kind = Kind::Transmit;
  Context context = 0;
  Card card = 0;
  // Their meaning depends on kind: for GetStatusChange a is the time-out and b the count, for
  // Connect a is the share mode and b the protocols.
  uint32_t a = 0, b = 0, c = 0;  // modes, protocols, dispositions, time-outs
  uint32_t state = 0, protocol = 0;
  std::array<char, kNameSize> name{};
  std::array<char, kNameSize * kMostStates> stateNames{};
  std::array<ReaderState, kMostStates> states{};
  std::array<uint8_t, kBufferSize> in{};
  uint32_t inLength = 0;
  std::array<uint8_t, kBufferSize> out{};
  uint32_t outLength = 0;
  Result result = kSuccess;
  // Contexts to release once the stuck call has returned.
  std::array<Context, 8> deferred{};
  size_t deferredCount = 0;

  // Called without the lock, so that callers can still look at busy and time out while the call
  // blocks.
  void Execute() {
    switch (kind) {
      case Kind::GetStatusChange:
        result = inner->GetStatusChange(context, a, states.data(), b);
        break;
      case Kind::Connect:
        result = inner->Connect(context, name.data(), a, b, &card, &protocol);
        break;
      case Kind::Reconnect:
        result = inner->Reconnect(card, a, b, c, &protocol);
        break;
      case Kind::Disconnect:
        result = inner->Disconnect(card, a);
        break;
      case Kind::Status:
        outLength = static_cast<uint32_t>(out.size());
        result = inner->Status(card, &state, &protocol, out.data(), &outLength);
        break;
      case Kind::Transmit:
        // The length goes in as the room available and comes back as the bytes received, so it is
        // set anew before the call.
        outLength = static_cast<uint32_t>(out.size());
        result = inner->Transmit(card, a, in.data(), inLength, out.data(), &outLength);
        break;
    }
  }
};

namespace {

// Takes the shared_ptr by value: this copy keeps Shared alive after the owner has detached the
// thread and gone.
void WorkerLoop(std::shared_ptr<BoundedFunctions::Shared> shared) {
  std::unique_lock<std::mutex> lock(shared->lock);
  for (;;) {
    shared->changed.wait(lock, [&] { return shared->pending || shared->stop; });
    if (shared->stop) return;
    shared->pending = false;
    lock.unlock();
    shared->Execute();
    lock.lock();
    // busy stays set during these releases, so a context handed in meanwhile joins the list and is
    // taken by this same loop. The last look at the count and the clearing of busy happen under
    // one hold of the lock.
    while (shared->deferredCount > 0) {
      Context context = shared->deferred[--shared->deferredCount];
      lock.unlock();
      shared->inner->ReleaseContext(context);
      lock.lock();
    }
    shared->busy = false;
    shared->changed.notify_all();
  }
}

}  // namespace

BoundedFunctions::BoundedFunctions(Functions& inner, uint32_t boundMs)
    : inner_(inner), boundMs_(boundMs), shared_(std::make_shared<Shared>()) {
  // inner must be set before the thread starts, since the worker calls through it.
  shared_->inner = &inner;
  worker_ = std::thread(WorkerLoop, shared_);
}

BoundedFunctions::~BoundedFunctions() {
  bool stuck;
  {
    std::lock_guard<std::mutex> lock(shared_->lock);
    shared_->stop = true;
    // Read under the same lock that sets stop. An idle worker wakes, sees stop and returns, so the
    // join is short.
    stuck = shared_->busy;
  }
  shared_->changed.notify_all();
  // A worker stuck in PC/SC keeps what it works on alive and ends when the
  // call returns; nothing waits for it.
  if (stuck) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

// The wait gives up the lock, which lets the worker take the request. After a time-out busy stays
// set, and that is what turns later calls away.
bool BoundedFunctions::Finished(std::unique_lock<std::mutex>& lock) {
  shared_->pending = true;
  shared_->busy = true;
  shared_->changed.notify_all();
  return shared_->changed.wait_for(lock, std::chrono::milliseconds(boundMs_), [&] { return !shared_->busy; });
}

Result BoundedFunctions::ReleaseContext(Context context) {
  {
    std::lock_guard<std::mutex> lock(shared_->lock);
    if (shared_->busy) {
      if (shared_->deferredCount < shared_->deferred.size()) shared_->deferred[shared_->deferredCount++] = context;
      // Success here means only that the release has been left to the worker; its real result is
      // not reported.
      return kSuccess;
    }
  }
  return inner_.ReleaseContext(context);
}

// Each call gives up at once while the worker is stuck, copies its arguments
// in, and copies the answer out while it holds the lock.

Result BoundedFunctions::GetStatusChange(Context context, uint32_t timeoutMs, ReaderState* states, uint32_t count) {
  if (count > kMostStates) return kInsufficientBuffer;
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::GetStatusChange;
  s.context = context;
  s.a = timeoutMs;
  s.b = count;
  for (uint32_t i = 0; i < count; ++i) {
    // Each name has its own slot of 256 bytes, so state 2 starts at 512. The copied state is
    // pointed at that slot, because the caller's text may be gone when a late call reads it.
    char* copy = s.stateNames.data() + i * kNameSize;
    std::snprintf(copy, kNameSize, "%s", states[i].reader);
    s.states[i] = states[i];
    s.states[i].reader = copy;
  }
  // The bound also cuts a longer timeoutMs: with a bound of 500 and a time-out of 1000, this
  // answers after 500 ms, and card calls are refused until the inner call returns.
  if (!Finished(lock)) return kTimeout;
  for (uint32_t i = 0; i < count; ++i) {
    const char* reader = states[i].reader;
    states[i] = s.states[i];
    // Puts the caller's own pointer back; the copied one leads into Shared, where the next request
    // overwrites the name.
    states[i].reader = reader;
  }
  return s.result;
}

Result BoundedFunctions::Connect(Context context, const char* reader, uint32_t shareMode, uint32_t protocols,
                                 Card* card, uint32_t* activeProtocol) {
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::Connect;
  s.context = context;
  std::snprintf(s.name.data(), s.name.size(), "%s", reader);
  s.a = shareMode;
  s.b = protocols;
  if (!Finished(lock)) return kTimeout;
  *card = s.card;
  *activeProtocol = s.protocol;
  return s.result;
}

Result BoundedFunctions::Reconnect(Card card, uint32_t shareMode, uint32_t protocols, uint32_t initialization,
                                   uint32_t* activeProtocol) {
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::Reconnect;
  s.card = card;
  s.a = shareMode;
  s.b = protocols;
  s.c = initialization;
  if (!Finished(lock)) return kTimeout;
  *activeProtocol = s.protocol;
  return s.result;
}

Result BoundedFunctions::Disconnect(Card card, uint32_t disposition) {
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::Disconnect;
  s.card = card;
  s.a = disposition;
  // A time-out does not undo the request: the worker may still complete the disconnect later.
  if (!Finished(lock)) return kTimeout;
  return s.result;
}

Result BoundedFunctions::Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) {
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::Status;
  s.card = card;
  if (!Finished(lock)) return kTimeout;
  *state = s.state;
  *protocol = s.protocol;
  // Copies no more than the caller has room for: 20 bytes received with room for 33 gives 20.
  uint32_t n = s.outLength < *atrLength ? s.outLength : *atrLength;
  std::memcpy(atr, s.out.data(), n);
  *atrLength = n;
  return s.result;
}

Result BoundedFunctions::Transmit(Card card, uint32_t protocol, const uint8_t* command, uint32_t commandLength,
                                  uint8_t* response, uint32_t* responseLength) {
  // Checked before the copy into in; exactly 300 bytes still fit.
  if (commandLength > kBufferSize) return kInsufficientBuffer;
  std::unique_lock<std::mutex> lock(shared_->lock);
  Shared& s = *shared_;
  if (s.busy) return kTimeout;
  s.kind = Shared::Kind::Transmit;
  s.card = card;
  s.a = protocol;
  std::memcpy(s.in.data(), command, commandLength);
  s.inLength = commandLength;
  if (!Finished(lock)) {
    *responseLength = 0;
    return kTimeout;
  }
  // With 258 bytes received and room for 256, nothing is copied. The command has already been
  // passed to the card by then, so sending it again is a second exchange.
  if (s.outLength > *responseLength) {
    *responseLength = 0;
    return kInsufficientBuffer;
  }
  std::memcpy(response, s.out.data(), s.outLength);
  *responseLength = s.outLength;
  return s.result;
}

}  // namespace pcsc
}  // namespace device
