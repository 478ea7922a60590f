#include "pcsc_call_counter.h"

#include <dlfcn.h>
#include <winscard.h>

#include <atomic>

namespace {

struct Counters {
  std::atomic<uint64_t> establishContext{0};
  std::atomic<uint64_t> listReaders{0};
  std::atomic<uint64_t> connect{0};
  std::atomic<uint64_t> reconnect{0};
  std::atomic<uint64_t> disconnect{0};
  std::atomic<uint64_t> status{0};
  std::atomic<uint64_t> transmit{0};
};

Counters& TheCounters() {
  static Counters counters;
  return counters;
}

// pcsc-lite's own entry point of that name.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace bench {

PcscCalls PcscCalls::operator-(const PcscCalls& before) const {
  PcscCalls d;
  d.establishContext = establishContext - before.establishContext;
  d.listReaders = listReaders - before.listReaders;
  d.connect = connect - before.connect;
  d.reconnect = reconnect - before.reconnect;
  d.disconnect = disconnect - before.disconnect;
  d.status = status - before.status;
  d.transmit = transmit - before.transmit;
  return d;
}

PcscCalls PcscCallsSoFar() {
  Counters& c = TheCounters();
  PcscCalls calls;
  calls.establishContext = c.establishContext.load();
  calls.listReaders = c.listReaders.load();
  calls.connect = c.connect.load();
  calls.reconnect = c.reconnect.load();
  calls.disconnect = c.disconnect.load();
  calls.status = c.status.load();
  calls.transmit = c.transmit.load();
  return calls;
}

}  // namespace bench

// Defined in the program and exported by it (the build hides what it does
// not mark), these take the place of pcsc-lite's for every library of the
// process.
#define INTERPOSED __attribute__((visibility("default")))

extern "C" {

INTERPOSED LONG SCardEstablishContext(DWORD scope, LPCVOID reserved1, LPCVOID reserved2, LPSCARDCONTEXT context) {
  static auto next = Next<decltype(&SCardEstablishContext)>("SCardEstablishContext");
  TheCounters().establishContext++;
  return next(scope, reserved1, reserved2, context);
}

INTERPOSED LONG SCardListReaders(SCARDCONTEXT context, LPCSTR groups, LPSTR readers, LPDWORD length) {
  static auto next = Next<decltype(&SCardListReaders)>("SCardListReaders");
  TheCounters().listReaders++;
  return next(context, groups, readers, length);
}

INTERPOSED LONG SCardConnect(SCARDCONTEXT context, LPCSTR reader, DWORD share, DWORD protocols, LPSCARDHANDLE card,
                  LPDWORD active) {
  static auto next = Next<decltype(&SCardConnect)>("SCardConnect");
  TheCounters().connect++;
  return next(context, reader, share, protocols, card, active);
}

INTERPOSED LONG SCardReconnect(SCARDHANDLE card, DWORD share, DWORD protocols, DWORD initialization, LPDWORD active) {
  static auto next = Next<decltype(&SCardReconnect)>("SCardReconnect");
  TheCounters().reconnect++;
  return next(card, share, protocols, initialization, active);
}

INTERPOSED LONG SCardDisconnect(SCARDHANDLE card, DWORD disposition) {
  static auto next = Next<decltype(&SCardDisconnect)>("SCardDisconnect");
  TheCounters().disconnect++;
  return next(card, disposition);
}

INTERPOSED LONG SCardStatus(SCARDHANDLE card, LPSTR name, LPDWORD nameLength, LPDWORD state, LPDWORD protocol, LPBYTE atr,
                 LPDWORD atrLength) {
  static auto next = Next<decltype(&SCardStatus)>("SCardStatus");
  TheCounters().status++;
  return next(card, name, nameLength, state, protocol, atr, atrLength);
}

INTERPOSED LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, LPCBYTE command, DWORD commandLength,
                   SCARD_IO_REQUEST* receivePci, LPBYTE response, LPDWORD responseLength) {
  static auto next = Next<decltype(&SCardTransmit)>("SCardTransmit");
  TheCounters().transmit++;
  return next(card, sendPci, command, commandLength, receivePci, response, responseLength);
}

}  // extern "C"
