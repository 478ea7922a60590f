// A scripted PC/SC for the pcsc backend's tests: readers that come and go,
// cards that answer through a test's function, and faults on demand (the
// service stopped or restarted, a result scripted for the next calls, an
// empty answer, a transmit that does not return until the test lets it).
// Every call is recorded. The backend may call it from a thread of its own:
// the record is guarded, and the script is changed only between calls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pcsc.h"

namespace fakepcsc {

using Bytes = std::vector<uint8_t>;
using namespace plat::pcsc;

struct FakeReader {
  std::string name;
  bool cardPresent = true;
  Bytes atr;
  uint32_t protocol = kProtocolT1;
  // Raised when the card is taken out and put back: connections made to it
  // before answer that it was removed.
  int insertion = 0;
  // The card's answer to a command, status word last.
  std::function<Bytes(const Bytes&)> card;
};

class FakePcsc final : public Functions {
 public:
  // ---- the script ----
  bool serviceRunning = true;
  std::vector<FakeReader> readers;
  // Results the next Transmit calls give instead of asking the card (in
  // order); kSuccess with answer as scripted.
  struct Scripted {
    Result result;
    Bytes answer;
  };
  std::deque<Scripted> nextTransmits;
  // While set, a Transmit to reader (any reader when empty) waits until the
  // test lets it go with Release().
  void Hang(const std::string& reader = "");
  void Release();
  // Transmit calls waiting in the hang now; waits until count do.
  int StuckCalls() const;
  bool AwaitStuckCalls(int count);
  // The service starts again: every context and connection made before is
  // unknown to it, and calls on them answer as pcsc-lite does (no service).
  void RestartService();

  // ---- the record ----
  // "EstablishContext", "ListReaders", "Connect <reader>", "Reconnect <disposition>",
  // "Disconnect <disposition>", "Transmit <reader> <hex>", "ReleaseContext"
  std::vector<std::string> calls;
  int connected = 0;  // connections open now
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  size_t Count(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }
  int OpenContexts() const;
  // Where the last Transmit was asked to put its answer (null before any).
  const uint8_t* LastResponseArea() const;

  // ---- Functions ----
  Result EstablishContext(Context* context) override;
  Result ReleaseContext(Context context) override;
  Result ListReaders(Context context, char* names, uint32_t* length) override;
  Result GetStatusChange(Context context, uint32_t timeoutMs, ReaderState* states, uint32_t count) override;
  Result Connect(Context context, const char* reader, uint32_t shareMode, uint32_t protocols, Card* card,
                 uint32_t* activeProtocol) override;
  Result Reconnect(Card card, uint32_t shareMode, uint32_t protocols, uint32_t initialization,
                   uint32_t* activeProtocol) override;
  Result Disconnect(Card card, uint32_t disposition) override;
  Result Status(Card card, uint32_t* state, uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) override;
  Result Transmit(Card card, uint32_t protocol, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                  uint32_t* responseLength) override;

 private:
  struct Connection {
    std::string reader;
    uint32_t generation;
    int insertion;
  };
  void Record(const std::string& call);
  // The service's answer to a call on context or card: kSuccess when it knows them.
  Result KnownContext(Context context) const;
  Result KnownCard(Card card) const;
  FakeReader* ReaderOf(Card card);
  // kRemovedCard when the card of that connection is no longer there.
  Result CardOf(Card card, FakeReader** reader);

  mutable std::mutex recordLock_;
  std::vector<Connection> connections_;  // card handle - 1
  uint32_t generation_ = 1;              // of the running service; contexts carry it
  int openContexts_ = 0;
  const uint8_t* lastResponseArea_ = nullptr;
  mutable std::mutex hangLock_;
  std::condition_variable hangChanged_;
  bool hanging_ = false;
  int stuck_ = 0;
  std::string hangingReader_;
};

}  // namespace fakepcsc
