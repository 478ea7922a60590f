// The system's PC/SC functions behind our table: the same calls on both
// systems, only the headers (and the width of DWORD) differ.
#include <cstring>

#include "pcsc.h"
#include "pcsc_headers.h"

namespace plat {
namespace pcsc {
namespace {

// These constants reach the system untranslated, so a differing value has to stop the build. The
// cast to LONG makes the comparison hold at both widths: 0x8010001D is negative in a 32-bit LONG
// and positive in a 64-bit one.
static_assert(SCARD_E_NO_SERVICE == static_cast<LONG>(kNoService), "result codes are the system's");
static_assert(SCARD_W_RESET_CARD == static_cast<LONG>(kResetCard), "result codes are the system's");
static_assert(SCARD_SHARE_SHARED == kShareShared && SCARD_LEAVE_CARD == kLeaveCard, "modes are the system's");
static_assert(SCARD_STATE_PRESENT == kStatePresent && SCARD_STATE_EMPTY == kStateEmpty, "states are the system's");

// Bounds the on-stack array in GetStatusChange; a larger count is refused there before the system
// is asked.
constexpr size_t kMostStates = 16;

// Narrowing to 32 bits gives the same code whether LONG is 32 bits and negative or 64 bits and
// positive.
Result FromSystem(LONG result) { return static_cast<Result>(result); }

// Builds a mask, so 3 asks for T=0 or T=1; bits other than these two are dropped.
DWORD ToSystemProtocols(uint32_t protocols) {
  DWORD p = 0;
  if (protocols & kProtocolT0) p |= SCARD_PROTOCOL_T0;
  if (protocols & kProtocolT1) p |= SCARD_PROTOCOL_T1;
  return p;
}

// Compares whole values, not bits: a connection has one active protocol, and anything else,
// including none, becomes 0.
uint32_t FromSystemProtocol(DWORD protocol) {
  if (protocol == SCARD_PROTOCOL_T0) return kProtocolT0;
  if (protocol == SCARD_PROTOCOL_T1) return kProtocolT1;
  return 0;
}

// Holds no state of its own: contexts and cards are the system's handles widened to 64 bits and
// cast back at each call. Output parameters are written on failure too, so callers must go by the
// result code.
class SystemPcsc final : public Functions {
 public:
  Result EstablishContext(Context* context) override {
    SCARDCONTEXT c = 0;
    LONG r = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &c);
    *context = static_cast<Context>(c);
    return FromSystem(r);
  }

  Result ReleaseContext(Context context) override {
    return FromSystem(SCardReleaseContext(static_cast<SCARDCONTEXT>(context)));
  }

  Result ListReaders(Context context, char* names, uint32_t* length) override {
    // DWORD may be wider than uint32_t, so the system gets a local variable instead of the
    // caller's pointer.
    DWORD n = *length;
    LONG r = SCardListReaders(static_cast<SCARDCONTEXT>(context), nullptr, names, &n);
    *length = static_cast<uint32_t>(n);
    return FromSystem(r);
  }

  Result GetStatusChange(Context context, uint32_t timeoutMs, ReaderState* states, uint32_t count) override {
    if (count > kMostStates) return kInsufficientBuffer;
    SCARD_READERSTATE system[kMostStates];
    // Fields not set below, the event state and ATR length among them, start at zero.
    std::memset(system, 0, sizeof system);
    for (uint32_t i = 0; i < count; ++i) {
      system[i].szReader = states[i].reader;
      system[i].dwCurrentState = states[i].currentState;
    }
    LONG r = SCardGetStatusChange(static_cast<SCARDCONTEXT>(context), timeoutMs, system, count);
    // Runs whatever the result, so after a timeout too the caller sees the states the system left.
    for (uint32_t i = 0; i < count; ++i) {
      states[i].eventState = static_cast<uint32_t>(system[i].dwEventState);
      size_t n = system[i].cbAtr;
      // The two ATR arrays may differ in size between systems; the length is cut to the smaller
      // before copying.
      if (n > sizeof system[i].rgbAtr) n = sizeof system[i].rgbAtr;
      if (n > sizeof states[i].atr) n = sizeof states[i].atr;
      std::memcpy(states[i].atr, system[i].rgbAtr, n);
      states[i].atrLength = static_cast<uint32_t>(n);
    }
    return FromSystem(r);
  }

  Result Connect(Context context, const char* reader, uint32_t shareMode, uint32_t protocols, Card* card,
                 uint32_t* activeProtocol) override {
    SCARDHANDLE h = 0;
    DWORD active = 0;
    LONG r = SCardConnect(static_cast<SCARDCONTEXT>(context), reader, shareMode, ToSystemProtocols(protocols), &h,
                          &active);
    *card = static_cast<Card>(h);
    *activeProtocol = FromSystemProtocol(active);
    return FromSystem(r);
  }

  Result Reconnect(Card card, uint32_t shareMode, uint32_t protocols, uint32_t initialization,
                   uint32_t* activeProtocol) override {
    DWORD active = 0;
    // The initialization argument takes the disposition values unchanged. The card handle stays
    // the same, but the active protocol may differ from the one Connect gave.
    LONG r = SCardReconnect(static_cast<SCARDHANDLE>(card), shareMode, ToSystemProtocols(protocols), initialization,
                            &active);
    *activeProtocol = FromSystemProtocol(active);
    return FromSystem(r);
  }

  Result Disconnect(Card card, uint32_t disposition) override {
    return FromSystem(SCardDisconnect(static_cast<SCARDHANDLE>(card), disposition));
  }

  Result Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) override {
    char name[256];
    DWORD nameLength = sizeof name;
    DWORD s = 0;
    DWORD p = 0;
    BYTE buffer[64];
    DWORD n = sizeof buffer;
    LONG r = SCardStatus(static_cast<SCARDHANDLE>(card), name, &nameLength, &s, &p, buffer, &n);
    *state = static_cast<uint32_t>(s);
    *protocol = FromSystemProtocol(p);
    // After a failure n may still be the buffer's capacity, 64; zeroing it keeps unset bytes from
    // being copied out as an ATR.
    if (r != SCARD_S_SUCCESS) n = 0;
    // A short caller buffer truncates silently: a 20-byte ATR with room for 10 gives 10 bytes and
    // the system's success code.
    if (n > *atrLength) n = *atrLength;
    if (n > sizeof buffer) n = sizeof buffer;
    std::memcpy(atr, buffer, n);
    *atrLength = static_cast<uint32_t>(n);
    return FromSystem(r);
  }

  Result Transmit(Card card, uint32_t protocol, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                  uint32_t* responseLength) override {
    SCARD_IO_REQUEST pci;
    // Expects the single protocol that Connect or Reconnect reported, in our numbering.
    pci.dwProtocol = ToSystemProtocols(protocol);
    pci.cbPciLength = sizeof pci;
    DWORD n = *responseLength;
    // On entry n is the response buffer's capacity. On failure the length becomes 0, so that
    // capacity is never mistaken for a reply's length.
    LONG r = SCardTransmit(static_cast<SCARDHANDLE>(card), &pci, command, commandLength, nullptr, response, &n);
    *responseLength = r == SCARD_S_SUCCESS ? static_cast<uint32_t>(n) : 0;
    return FromSystem(r);
  }
};

}  // namespace

// The first call creates the table, and simultaneous first calls wait for that one construction.
// Callers share the object and must not delete it.
Functions& SystemFunctions() {
  // Never destroyed: a session kept in another static object ends when that
  // object is destroyed at exit, which may come after this file's statics.
  static SystemPcsc* const functions = new SystemPcsc();
  return *functions;
}

const char* ServiceName() { return kPcscServiceName; }

}  // namespace pcsc
}  // namespace plat
