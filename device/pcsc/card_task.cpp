/*
 * Turns one CardRequest into calls on the reader session and its channels and leaves the outcome
 * in a CardAnswer. CarryOut picks the channel, runs the step and stores the PC/SC result. Bytes,
 * serial number, reader names and message are written into the answer's own arrays, so it can be
 * read apart from the session.
 */
#include "card_task.h"

#include <cstdio>
#include <cstring>

#include "secure_wipe.h"

namespace device {
namespace pcsc {
namespace {

constexpr uint8_t kGetUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};

// The card's UID from the reader (GET DATA); zeros from a reader that does
// not know the command. Fails only when the exchange itself fails.
Result ReadUid(CardChannel& card, std::array<uint8_t, devops::kSerialSize>* serial) {
  serial->fill(0);
  uint8_t answer[16];
  common::WipeOnExit wipeAnswer(answer, sizeof answer);
  size_t n = 0;
  Result r = card.Exchange(kGetUid, sizeof kGetUid, answer, sizeof answer, &n);
  if (r != kSuccess) return r;
  // A successful Exchange holds at least two bytes, so n - 2 is a valid index. A refusal keeps the
  // zeros and still counts as success.
  if (answer[n - 2] != 0x90 || answer[n - 1] != 0x00) return kSuccess;
  n -= 2;
  std::memcpy(serial->data(), answer, n < serial->size() ? n : serial->size());
  return kSuccess;
}

Result Activate(CardChannel& channel, const CardRequest& request, CardAnswer* answer) {
  Result r = kSuccess;
  // Find leaves a connected card as it is, without a reset, and length then stays 0.
  if (request.step == Step::Activate || !channel.Connected())
    r = channel.Activate(answer->bytes.data(), devops::kAnswerToResetSize, &answer->length);
  if (r == kSuccess && request.readUid) r = ReadUid(channel, &answer->serial);
  return r;
}

Result Open(ReaderSession& session, CardAnswer* answer) {
  Result r = session.Open(answer->message.data(), answer->message.size());
  for (int c = 0; c < kChannelCount; ++c)
    std::snprintf(answer->readers[c].data(), answer->readers[c].size(), "%s", session.Channel(c).reader());
  return r;
}

}  // namespace

void CarryOut(ReaderSession& session, const CardRequest& request, CardAnswer* answer) {
  answer->length = 0;
  CardChannel& channel = session.Channel(request.channel);
  switch (request.step) {
    case Step::Open:
      answer->result = Open(session, answer);
      return;
    case Step::Activate:
    case Step::Find:
      answer->result = Activate(channel, request, answer);
      return;
    case Step::Exchange:
      answer->result = channel.Exchange(request.command.data(), request.commandLength, answer->bytes.data(),
                                        answer->bytes.size(), &answer->length);
      return;
    case Step::Release:
      // Asked before Release, which clears the connected state.
      answer->result = channel.Connected() ? kSuccess : kNoSmartcard;
      channel.Release(request.disposition);
      return;
    case Step::LetGo:
      session.LetGo();
      answer->result = kSuccess;
      return;
  }
}

}  // namespace pcsc
}  // namespace device
