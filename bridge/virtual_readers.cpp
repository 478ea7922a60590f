/*
 * Asks pcscd every 20 ms whether the two virtual readers hold what the caller expects, until they
 * do or the time is up.
 */
#include "virtual_readers.h"

#include <chrono>
#include <thread>

#include "pcsc.h"

namespace bridge {
namespace {

namespace pc = plat::pcsc;

bool ReadersHold(bool card, bool psam) {
  pc::Functions& f = pc::SystemFunctions();
  pc::Context context = 0;
  if (f.EstablishContext(&context) != pc::kSuccess) return false;
  pc::ReaderState states[2];
  states[0].reader = kCardReader;
  states[1].reader = kPsamReader;
  // The timeout of 0 asks for the present state without waiting; a failed call counts as no match.
  bool as = f.GetStatusChange(context, 0, states, 2) == pc::kSuccess &&
            ((states[0].eventState & pc::kStatePresent) != 0) == card &&
            ((states[1].eventState & pc::kStatePresent) != 0) == psam;
  f.ReleaseContext(context);
  return as;
}

}  // namespace

bool WaitUntilReadersHold(bool card, bool psam, int waitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // With waitMs at 0 no check is made and the result is false.
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadersHold(card, psam)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace bridge
