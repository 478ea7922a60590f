/*
 * Translates messages from a virtual reader into operations on the simulated reader. A message of
 * one byte is a control, a longer one a command for the card or the PSAM. Activating the card or
 * resetting the PSAM stores its answer to reset, which a later control message then fetches, so
 * one of these must have succeeded before that answer has any content.
 */
#include "simulated_side.h"

#include <cstring>

#include "device_contract.h"
#include "vpcd_link.h"

namespace bridge {
namespace {

constexpr uint8_t kGetUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
// A command the simulated device could not carry out still gets an answer:
// the virtual reader waits for one.
constexpr uint8_t kNoDiagnosis[] = {0x6F, 0x00};

// Copies bytes into the answer when they fit.
SimulatedSide::Outcome Answer(const uint8_t* bytes, size_t n, uint8_t* answer, size_t capacity, size_t* length) {
  // Too little room sends nothing and leaves *length unchanged.
  if (n > capacity) return SimulatedSide::Outcome::NoReply;
  std::memcpy(answer, bytes, n);
  *length = n;
  return SimulatedSide::Outcome::Reply;
}

// The UID's length within the simulator's serial: 4, 7 or 10 bytes.
size_t UidLength(const std::array<uint8_t, devops::kSerialSize>& serial) {
  // Judges by the last byte that is not zero: one at index 7 to 9 means 10 bytes, at 4 to 6 means
  // 7, otherwise 4.
  for (size_t i = 9; i >= 7; --i)
    if (serial[i] != 0) return 10;
  for (size_t i = 6; i >= 4; --i)
    if (serial[i] != 0) return 7;
  return 4;
}

}  // namespace

bool SimulatedSide::ActivateCard() {
  uint8_t n = 0;
  // The stored length changes only on success.
  if (reader_.RfActivate(handle_, 1, serial_.data(), cardAtr_.data(), &n) != devops::status::kOk) return false;
  cardAtrLength_ = n;
  return true;
}

bool SimulatedSide::ResetPsam() {
  uint8_t n = 0;
  if (reader_.SamReset(handle_, psamSlot_, 16, psamAtr_.data(), &n) != devops::status::kOk) return false;
  psamAtrLength_ = n;
  return true;
}

// This is more than a query: it activates the card and refreshes the stored serial and answer to
// reset.
bool SimulatedSide::CardPresent() { return ActivateCard(); }
bool SimulatedSide::PsamPresent() { return ResetPsam(); }

SimulatedSide::Outcome SimulatedSide::CardMessage(const uint8_t* body, size_t length, uint8_t* answer,
                                                  size_t capacity, size_t* answerLength) {
  if (length == 1) {
    switch (static_cast<Control>(body[0])) {
      case Control::PowerOn:
      case Control::Reset:
        return ActivateCard() ? Outcome::NoReply : Outcome::CardGone;
      case Control::PowerOff:
        reader_.RfHaltCpu(handle_);
        return Outcome::NoReply;
      case Control::AnswerToReset:
        return Answer(cardAtr_.data(), cardAtrLength_, answer, capacity, answerLength);
    }
    return Outcome::NoReply;
  }
  // Answered from the stored serial without reaching the card. The longest UID and its status
  // bytes, 10 + 2, just fill the buffer.
  if (length == sizeof kGetUid && std::memcmp(body, kGetUid, sizeof kGetUid) == 0) {
    // What a PC/SC reader answers for the card's UID.
    uint8_t uid[12];
    size_t n = UidLength(serial_);
    std::memcpy(uid, serial_.data(), n);
    uid[n] = 0x90;
    uid[n + 1] = 0x00;
    return Answer(uid, n + 2, answer, capacity, answerLength);
  }
  uint16_t n = 0;
  // The operation below is not told the capacity, so room for the longest response is required
  // before the command is sent.
  if (capacity < devops::kResponseSize) return Outcome::NoReply;
  int32_t s = reader_.RfTransceive(handle_, body, static_cast<int32_t>(length), answer, &n);
  // Only a missing card closes the link; other failures are answered with 6F 00.
  if (s == devops::status::kNoCard) return Outcome::CardGone;
  if (s != devops::status::kOk) return Answer(kNoDiagnosis, sizeof kNoDiagnosis, answer, capacity, answerLength);
  *answerLength = n;
  return Outcome::Reply;
}

SimulatedSide::Outcome SimulatedSide::PsamMessage(const uint8_t* body, size_t length, uint8_t* answer,
                                                  size_t capacity, size_t* answerLength) {
  if (length == 1) {
    switch (static_cast<Control>(body[0])) {
      case Control::PowerOn:
      case Control::Reset:
        // Unlike for the card, a failed reset is not reported, and the PSAM's side never returns
        // CardGone.
        ResetPsam();
        return Outcome::NoReply;
      case Control::PowerOff:
        reader_.SamRelease(handle_, psamSlot_);
        return Outcome::NoReply;
      case Control::AnswerToReset:
        return Answer(psamAtr_.data(), psamAtrLength_, answer, capacity, answerLength);
    }
    return Outcome::NoReply;
  }
  uint16_t n = 0;
  if (capacity < devops::kResponseSize) return Outcome::NoReply;
  if (reader_.SamTransceive(handle_, psamSlot_, body, static_cast<int32_t>(length), answer, &n) !=
      devops::status::kOk)
    return Answer(kNoDiagnosis, sizeof kNoDiagnosis, answer, capacity, answerLength);
  *answerLength = n;
  return Outcome::Reply;
}

}  // namespace bridge
