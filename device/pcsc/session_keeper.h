// The pcsc backend's reader session over time: the one in use, kept from one
// read to the next, and those given up to calls stuck on a card or module
// that stopped answering (bounded_session.h). Until a stuck call returns, its
// reader counts as holding a card that does not answer: an activation finds
// the card again, with the answer to reset it gave (as a reader finds a card
// whose chip has gone mute), and every other step on that reader fails at
// once, so the driver reports the communication error of its path. The
// other readers go on in a new session.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bounded_session.h"
#include "card_task.h"
#include "device_contract.h"
#include "pcsc.h"
#include "pcsc_settings.h"
#include "reader_session.h"

namespace device {
namespace pcsc {

class SessionKeeper {
 public:
  // functions outlives the keeper, and the sessions given up.
  SessionKeeper(Functions& functions, const PcscSettings& settings);

  // At an open of the reader: the session checked (ReaderSession::Open), a
  // new one first when the last was given up. A failure means no reader to
  // use; a configured name that matches none is reported once.
  Result Open();
  // Carries out request: on the session (one is opened when there is none),
  // or at once for a reader stuck in a given-up session. kTimeout when the
  // step has not come back within the bound.
  Result Carry(const CardRequest& request, CardAnswer* answer);
  // At the last close (ReaderSession::LetGo).
  void LetGo();

 private:
  // An activation's answer, kept for a reader that stops answering.
  struct Activation {
    std::array<uint8_t, devops::kAnswerToResetSize> atr{};
    size_t atrLength = 0;
    std::array<uint8_t, devops::kSerialSize> serial{};
    bool valid = false;
  };
  // A session given up to a call stuck on reader ("" when not on a reader).
  struct GivenUp {
    std::unique_ptr<BoundedSession> session;
    ReaderName reader{};
    Activation found;  // valid when the card had answered its activation
  };

  // Runs request on the session; gives the session up when the bound passes.
  bool Run(const CardRequest& request, CardAnswer* answer);
  // Forgets the given-up sessions whose calls have returned (they have ended).
  void DropEnded();
  // The given-up session stuck on reader, or null.
  const GivenUp* StuckOn(const char* reader);
  void Report(const char* message);

  Functions& functions_;
  PcscSettings settings_;
  std::unique_ptr<BoundedSession> session_;          // null after a give-up, until a step needs one
  std::array<ReaderName, kChannelCount> readers_{};  // of session_, from its last open
  std::array<Activation, kChannelCount> activations_{};
  std::array<GivenUp, kChannelCount> givenUp_{};
  std::array<char, 256> lastReport_{};
};

}  // namespace pcsc
}  // namespace device
