// The PC/SC functions the stand-in's pcsc backend uses, as one table with
// types of our own: the system's table (pcsc-lite on Linux, winscard.dll on
// Windows) and the tests' scripted fake both fill it. Result codes, share
// modes, dispositions and state bits keep the values both systems give them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {
namespace pcsc {

using Result = uint32_t;
using Context = uint64_t;
using Card = uint64_t;

// Result codes.
constexpr Result kSuccess = 0;
constexpr Result kCancelled = 0x80100002;
constexpr Result kInvalidHandle = 0x80100003;
constexpr Result kInsufficientBuffer = 0x80100008;
constexpr Result kUnknownReader = 0x80100009;
constexpr Result kTimeout = 0x8010000A;
constexpr Result kNoSmartcard = 0x8010000C;
constexpr Result kProtoMismatch = 0x8010000F;
constexpr Result kCommError = 0x80100013;
constexpr Result kNotTransacted = 0x80100016;
constexpr Result kReaderUnavailable = 0x80100017;
constexpr Result kNoService = 0x8010001D;
constexpr Result kServiceStopped = 0x8010001E;
constexpr Result kNoReadersAvailable = 0x8010002E;
constexpr Result kUnsupportedFeature = 0x80100022;
constexpr Result kUnresponsiveCard = 0x80100066;
constexpr Result kUnpoweredCard = 0x80100067;
constexpr Result kResetCard = 0x80100068;
constexpr Result kRemovedCard = 0x80100069;

// Protocols (our own values; the system table converts them).
constexpr uint32_t kProtocolT0 = 1;
constexpr uint32_t kProtocolT1 = 2;

constexpr uint32_t kShareExclusive = 1;
constexpr uint32_t kShareShared = 2;

// What becomes of the card at a disconnect or reconnect.
constexpr uint32_t kLeaveCard = 0;
constexpr uint32_t kResetCardDisposition = 1;
constexpr uint32_t kUnpowerCard = 2;

// Reader state bits.
constexpr uint32_t kStateUnaware = 0x0000;
constexpr uint32_t kStateChanged = 0x0002;
constexpr uint32_t kStateUnknown = 0x0004;
constexpr uint32_t kStateEmpty = 0x0010;
constexpr uint32_t kStatePresent = 0x0020;

constexpr size_t kMaxAtrSize = 33;

struct ReaderState {
  const char* reader = nullptr;
  uint32_t currentState = kStateUnaware;
  uint32_t eventState = 0;
  uint32_t atrLength = 0;
  uint8_t atr[36] = {};
};

class Functions {
 public:
  virtual ~Functions() = default;
  virtual Result EstablishContext(Context* context) = 0;
  virtual Result ReleaseContext(Context context) = 0;
  // names receives the readers as NUL-terminated names after each other, then
  // one more NUL; *length is its capacity in, the length used out.
  virtual Result ListReaders(Context context, char* names, uint32_t* length) = 0;
  virtual Result GetStatusChange(Context context, uint32_t timeoutMs, ReaderState* states, uint32_t count) = 0;
  virtual Result Connect(Context context, const char* reader, uint32_t shareMode, uint32_t protocols, Card* card,
                         uint32_t* activeProtocol) = 0;
  virtual Result Reconnect(Card card, uint32_t shareMode, uint32_t protocols, uint32_t initialization,
                           uint32_t* activeProtocol) = 0;
  virtual Result Disconnect(Card card, uint32_t disposition) = 0;
  // atr receives up to *atrLength bytes; *atrLength is the length out.
  virtual Result Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) = 0;
  virtual Result Transmit(Card card, uint32_t protocol, const uint8_t* command, uint32_t commandLength,
                          uint8_t* response, uint32_t* responseLength) = 0;
};

// The system's PC/SC: pcsc-lite's client library on Linux (its daemon's socket
// may be moved with PCSCLITE_CSOCK_NAME), the smart-card service on Windows.
Functions& SystemFunctions();

// The system's PC/SC service as people know it: "pcscd", or Windows' own.
const char* ServiceName();

}  // namespace pcsc
}  // namespace plat
