// A scripted PC/SC for the pcsc backend's tests: readers that come and go,
// cards that answer through a test's function, and faults on demand (the
// service not running, a result scripted for the next calls, an empty
// answer, a transmit that does not return until the test lets it). Every
// call is recorded.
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
  // While set, Transmit waits until the test clears it with Release().
  void Hang();
  void Release();

  // ---- the record ----
  std::vector<std::string> calls;   // "Connect <reader>", "Transmit <reader> <hex>", "Disconnect <disposition>"...
  int connected = 0;                // connections open now
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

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
  FakeReader* ReaderOf(Card card);
  std::vector<std::string> cardReaders_;  // card handle - 1 -> reader name
  std::mutex hangLock_;
  std::condition_variable hangChanged_;
  bool hanging_ = false;
  int openContexts_ = 0;
};

}  // namespace fakepcsc
