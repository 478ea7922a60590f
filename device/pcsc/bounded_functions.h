// PC/SC calls with a bound on their wait. A card side that stops answering
// blocks SCardTransmit, and even another context's SCardConnect to that
// reader, and SCardCancel does not release it; so the card operations run on
// a worker thread of their own, and a call that has not returned within the
// bound is given up: it answers kTimeout, and every card operation answers
// kTimeout at once until the stuck call has returned.
//
// The worker works on copies of the arguments, never on the caller's
// buffers, so a call given up can finish later without writing anywhere.
// Listing readers and establishing a context do not touch a card and run on
// the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "pcsc.h"

namespace device {
namespace pcsc {

using namespace plat::pcsc;

class BoundedFunctions final : public Functions {
 public:
  BoundedFunctions(Functions& inner, uint32_t boundMs);
  ~BoundedFunctions() override;
  BoundedFunctions(const BoundedFunctions&) = delete;
  BoundedFunctions& operator=(const BoundedFunctions&) = delete;

  Result EstablishContext(Context* context) override { return inner_.EstablishContext(context); }
  // While a call is stuck, releasing its context would wait for it: the
  // release is then left to the worker, for when the call has returned.
  Result ReleaseContext(Context context) override;
  Result ListReaders(Context context, char* names, uint32_t* length) override {
    return inner_.ListReaders(context, names, length);
  }
  Result GetStatusChange(Context context, uint32_t timeoutMs, ReaderState* states, uint32_t count) override;
  Result Connect(Context context, const char* reader, uint32_t shareMode, uint32_t protocols, Card* card,
                 uint32_t* activeProtocol) override;
  Result Reconnect(Card card, uint32_t shareMode, uint32_t protocols, uint32_t initialization,
                   uint32_t* activeProtocol) override;
  Result Disconnect(Card card, uint32_t disposition) override;
  Result Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) override;
  Result Transmit(Card card, uint32_t protocol, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                  uint32_t* responseLength) override;

  struct Shared;

 private:
  // Hands the request in shared_ to the worker (lock held on shared_'s
  // lock); false when it has not come back within the bound.
  bool Finished(std::unique_lock<std::mutex>& lock);

  Functions& inner_;
  uint32_t boundMs_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace pcsc
}  // namespace device
