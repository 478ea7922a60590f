/*
 * Wraps seven PC/SC functions so that each call is counted and timed by kind before its result
 * goes back unchanged. A wrapper looks up the next definition of its own name, holds a Counted
 * object for the length of the call and forwards the arguments. The totals are shared by all
 * threads and only grow; PcscCallsSoFar() copies them, and callers subtract two copies to get the
 * calls of one stretch and add up such differences over several.
 */
#include "pcsc_call_counter.h"

#include <dlfcn.h>
#include <winscard.h>

#include <array>
#include <atomic>
#include <chrono>

namespace {

using bench::PcscCall;
using bench::kPcscCallKinds;

std::array<std::atomic<uint64_t>, kPcscCallKinds> g_count{};
// Calls that overlap on different threads each add their full time, so a sum can exceed the time
// elapsed.
std::array<std::atomic<uint64_t>, kPcscCallKinds> g_nanoseconds{};

// Counts one call of a kind and adds the time until it returns.
class Counted {
 public:
  // The count rises at the start and the time is added at the end: a copy taken during a call
  // includes the call but not its time.
  explicit Counted(PcscCall call) : kind_(static_cast<size_t>(call)) { g_count[kind_]++; }
  ~Counted() {
    g_nanoseconds[kind_] += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  size_t kind_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// pcsc-lite's own entry point of that name.
template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT searches the libraries loaded after this program; calling the function by its plain
  // name would reach the wrapper again and recurse without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace bench {

// With 40 transmits in the earlier copy and 52 in this one, the result holds 12; the earlier copy
// belongs on the right.
PcscCalls PcscCalls::operator-(const PcscCalls& before) const {
  PcscCalls d;
  for (size_t i = 0; i < kPcscCallKinds; ++i) {
    d.count[i] = count[i] - before.count[i];
    d.nanoseconds[i] = nanoseconds[i] - before.nanoseconds[i];
  }
  return d;
}

PcscCalls& PcscCalls::operator+=(const PcscCalls& more) {
  for (size_t i = 0; i < kPcscCallKinds; ++i) {
    count[i] += more.count[i];
    nanoseconds[i] += more.nanoseconds[i];
  }
  return *this;
}

PcscCalls PcscCallsSoFar() {
  PcscCalls calls;
  // The totals are loaded one by one, so the copy is consistent only while no PC/SC call is
  // running.
  for (size_t i = 0; i < kPcscCallKinds; ++i) {
    calls.count[i] = g_count[i].load();
    calls.nanoseconds[i] = g_nanoseconds[i].load();
  }
  return calls;
}

}  // namespace bench

// Defined in the program and exported by it (the build hides what it does
// not mark), these take the place of pcsc-lite's for every library of the
// process.
#define INTERPOSED __attribute__((visibility("default")))

extern "C" {

INTERPOSED LONG SCardEstablishContext(DWORD scope, LPCVOID reserved1, LPCVOID reserved2, LPSCARDCONTEXT context) {
  // Looked up once, at the first call, and before Counted starts its clock, so the search is not
  // charged to the call. The other wrappers keep the same order.
  static auto next = Next<decltype(&SCardEstablishContext)>("SCardEstablishContext");
  const Counted counted(PcscCall::kEstablishContext);
  return next(scope, reserved1, reserved2, context);
}

INTERPOSED LONG SCardListReaders(SCARDCONTEXT context, LPCSTR groups, LPSTR readers, LPDWORD length) {
  static auto next = Next<decltype(&SCardListReaders)>("SCardListReaders");
  const Counted counted(PcscCall::kListReaders);
  return next(context, groups, readers, length);
}

INTERPOSED LONG SCardConnect(SCARDCONTEXT context, LPCSTR reader, DWORD share, DWORD protocols, LPSCARDHANDLE card,
                  LPDWORD active) {
  static auto next = Next<decltype(&SCardConnect)>("SCardConnect");
  const Counted counted(PcscCall::kConnect);
  return next(context, reader, share, protocols, card, active);
}

INTERPOSED LONG SCardReconnect(SCARDHANDLE card, DWORD share, DWORD protocols, DWORD initialization, LPDWORD active) {
  static auto next = Next<decltype(&SCardReconnect)>("SCardReconnect");
  const Counted counted(PcscCall::kReconnect);
  return next(card, share, protocols, initialization, active);
}

INTERPOSED LONG SCardDisconnect(SCARDHANDLE card, DWORD disposition) {
  static auto next = Next<decltype(&SCardDisconnect)>("SCardDisconnect");
  const Counted counted(PcscCall::kDisconnect);
  return next(card, disposition);
}

INTERPOSED LONG SCardStatus(SCARDHANDLE card, LPSTR name, LPDWORD nameLength, LPDWORD state, LPDWORD protocol, LPBYTE atr,
                 LPDWORD atrLength) {
  static auto next = Next<decltype(&SCardStatus)>("SCardStatus");
  const Counted counted(PcscCall::kStatus);
  return next(card, name, nameLength, state, protocol, atr, atrLength);
}

INTERPOSED LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, LPCBYTE command, DWORD commandLength,
                   SCARD_IO_REQUEST* receivePci, LPBYTE response, LPDWORD responseLength) {
  static auto next = Next<decltype(&SCardTransmit)>("SCardTransmit");
  const Counted counted(PcscCall::kTransmit);
  // The return value is ready before counted is destroyed, so the time covers the whole exchange
  // with the card.
  return next(card, sendPci, command, commandLength, receivePci, response, responseLength);
}

}  // extern "C"
