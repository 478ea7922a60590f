// The simulated reader's card and PSAM as the card side of two virtual
// readers: each message from a virtual reader (a control or a command APDU)
// becomes the simulated reader's operation, and its answer the reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device_contract.h"
#include "simulated_reader.h"

namespace bridge {

class SimulatedSide {
 public:
  SimulatedSide(cardsim::SimulatedReader& reader, int32_t handle, int psamSlot)
      : reader_(reader), handle_(handle), psamSlot_(psamSlot) {}

  enum class Outcome { Reply, NoReply, CardGone };

  // The card's answer to one message of its virtual reader. CardGone: the
  // card has left the field (the simulator's fault), the link is to close.
  Outcome CardMessage(const uint8_t* body, size_t length, uint8_t* answer, size_t capacity, size_t* answerLength);
  // The same for the PSAM in its slot.
  Outcome PsamMessage(const uint8_t* body, size_t length, uint8_t* answer, size_t capacity, size_t* answerLength);

  // Whether a card lies in the field / a PSAM answers in the slot.
  bool CardPresent();
  bool PsamPresent();

 private:
  bool ActivateCard();
  bool ResetPsam();

  cardsim::SimulatedReader& reader_;
  int32_t handle_;
  int psamSlot_;
  std::array<uint8_t, devops::kAnswerToResetSize> cardAtr_{};
  size_t cardAtrLength_ = 0;
  std::array<uint8_t, devops::kSerialSize> serial_{};
  std::array<uint8_t, devops::kAnswerToResetSize> psamAtr_{};
  size_t psamAtrLength_ = 0;
};

}  // namespace bridge
