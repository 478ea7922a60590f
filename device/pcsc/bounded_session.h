// A reader session whose steps run on a thread of its own, each given up
// when it has not come back within the bound (pcsc_timeout_ms). PC/SC cannot
// cancel a call: a card side that stops answering blocks SCardTransmit, and
// even another context's SCardConnect to that reader, and SCardCancel does
// not release it. So the call is made on a thread that can be left to it;
// the caller's own thread would stay blocked with it. A session given up
// stays with its thread, which ends it (closes its connections, releases its
// context) when the stuck call returns; the caller starts another.
//
// Handing a step over costs two thread wake-ups, tens of microseconds each on
// a virtual machine, more on a busy one. So the session's thread looks out
// for the next step for a while, yielding the processor, before it sleeps:
// while a read goes on, it does not sleep between steps. The caller looks
// out for the answer only to a step that came back within its short look
// last time (one that makes no PC/SC call), and else sleeps at once, leaving
// the processor to pcscd and the reader while the call goes on. Each look is
// made only while it pays (common::Lookout): between reads both sleep.
//
// With no bound the steps run on the caller's thread and nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "card_task.h"
#include "pcsc.h"
#include "pcsc_settings.h"

namespace device {
namespace pcsc {

class BoundedSession {
 public:
  // The bound is settings.timeoutMs; 0 means none.
  BoundedSession(Functions& functions, const PcscSettings& settings);
  ~BoundedSession();
  BoundedSession(const BoundedSession&) = delete;
  BoundedSession& operator=(const BoundedSession&) = delete;

  // Carries out request on the session. False when it has not come back
  // within the bound: the session is then given up, and only Stuck() may be
  // asked of it.
  bool Run(const CardRequest& request, CardAnswer* answer);
  // Given up, and the stuck call has not returned yet.
  bool Stuck() const;

  // What the caller and the session's thread share, kept alive by both.
  struct Shared;

 private:
  uint32_t boundMs_;
  std::shared_ptr<Shared> shared_;
  size_t lastStep_ = SIZE_MAX;  // the kind of the last step handed over; none yet
  std::thread thread_;
};

}  // namespace pcsc
}  // namespace device
