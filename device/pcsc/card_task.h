// One step of the pcsc backend's work on its reader session, as the caller
// asks for it and as it comes back. The session's thread works on copies of
// both (bounded_session.h), never on the caller's buffers, so a step given up
// can finish later without writing anywhere the caller can see.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "card_channel.h"
#include "device_contract.h"
#include "reader_session.h"

namespace device {
namespace pcsc {

enum class Step : uint8_t {
  Open,      // the session checked at an open of the reader (ReaderSession::Open)
  Activate,  // the channel's card connected or reset, its answer to reset read
  Find,      // the card connected when it is not, its answer to reset read
  Exchange,  // command sent, the card's answer received
  Release,   // the channel's connection closed as disposition says (kNoSmartcard: there was none)
  LetGo,     // the last close (ReaderSession::LetGo)
};

struct CardRequest {
  Step step = Step::Open;
  int channel = kCardChannel;
  bool readUid = false;  // Activate, Find: the card's UID read into the serial number
  uint32_t disposition = kLeaveCard;
  std::array<uint8_t, devops::kLongestCommand> command{};
  size_t commandLength = 0;
};

struct CardAnswer {
  Result result = kSuccess;
  // The card's response (status word last), or its answer to reset.
  std::array<uint8_t, devops::kResponseSize> bytes{};
  size_t length = 0;
  std::array<uint8_t, devops::kSerialSize> serial{};
  // Open: the reader of each channel ("" for none), or why there is none.
  std::array<ReaderName, kChannelCount> readers{};
  std::array<char, 256> message{};
};

// Carries out request on session.
void CarryOut(ReaderSession& session, const CardRequest& request, CardAnswer* answer);

}  // namespace pcsc
}  // namespace device
