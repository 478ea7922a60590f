#include "card_channel.h"

#include <cstdio>
#include <cstring>

#include "device_contract.h"
#include "secure_wipe.h"

namespace device {
namespace pcsc {
namespace {

constexpr uint32_t kProtocols = kProtocolT0 | kProtocolT1;

}  // namespace

void CardChannel::Attach(Functions* functions, Context context, const char* readerName) {
  functions_ = functions;
  context_ = context;
  std::snprintf(reader_.data(), reader_.size(), "%s", readerName);
  connected_ = false;
  leftReset_ = false;
}

void CardChannel::Detach(uint32_t disposition) {
  Release(disposition);
  reader_[0] = '\0';
}

void CardChannel::Release(uint32_t disposition) {
  if (!connected_) return;
  Result r = functions_->Disconnect(card_, disposition);
  leftReset_ = r == kSuccess && disposition != kLeaveCard;
  connected_ = false;
}

Result CardChannel::Failed(Result result) {
  Release(kLeaveCard);
  return result;
}

Result CardChannel::Connect() {
  Result r = functions_->Connect(context_, reader_.data(), kShareShared, kProtocols, &card_, &protocol_);
  connected_ = r == kSuccess;
  return r;
}

Result CardChannel::Reset() {
  return functions_->Reconnect(card_, kShareShared, kProtocols, kResetCardDisposition, &protocol_);
}

Result CardChannel::Activate(uint8_t* atr, size_t capacity, size_t* atrLength) {
  *atrLength = 0;
  if (!HasReader()) return kUnknownReader;
  Result r = kSuccess;
  if (connected_) {
    r = Reset();
    // The card this connection knew has left; another may lie there now.
    if (r == kRemovedCard) Release(kLeaveCard);
  }
  if (!connected_) {
    bool leftReset = leftReset_;
    r = Connect();
    // A card this channel did not leave reset may hold what an earlier read,
    // or another program, opened.
    if (r == kSuccess && !leftReset) r = Reset();
  }
  leftReset_ = false;
  if (r != kSuccess) return Failed(r);
  uint32_t state = 0;
  uint32_t protocol = 0;
  uint8_t answer[kMaxAtrSize + 3];
  uint32_t n = sizeof answer;
  r = functions_->Status(card_, &state, &protocol, answer, &n);
  if (r != kSuccess) return Failed(r);
  if (n > sizeof answer) n = sizeof answer;
  if (n > capacity) n = static_cast<uint32_t>(capacity);
  std::memcpy(atr, answer, n);
  *atrLength = n;
  return kSuccess;
}

Result CardChannel::Transmit(const uint8_t* command, size_t commandLength, uint8_t* response, size_t capacity,
                             size_t* responseLength) {
  *responseLength = 0;
  uint32_t n = static_cast<uint32_t>(capacity);
  Result r = functions_->Transmit(card_, protocol_, command, static_cast<uint32_t>(commandLength), response, &n);
  if (r == kResetCard) {
    // Another program reset the card: take the connection back once and
    // send the command again.
    r = functions_->Reconnect(card_, kShareShared, kProtocols, kLeaveCard, &protocol_);
    if (r != kSuccess) return Failed(r);
    n = static_cast<uint32_t>(capacity);
    r = functions_->Transmit(card_, protocol_, command, static_cast<uint32_t>(commandLength), response, &n);
  }
  if (r != kSuccess) return Failed(r);
  // pcsc-lite reports success with nothing when the card side has died.
  if (n < 2 || n > capacity) return Failed(kNotTransacted);
  *responseLength = n;
  return kSuccess;
}

Result CardChannel::Exchange(const uint8_t* command, size_t commandLength, uint8_t* response, size_t capacity,
                             size_t* responseLength) {
  *responseLength = 0;
  if (!connected_) return kNoSmartcard;
  if (command == nullptr || commandLength < 4 || commandLength > devops::kLongestCommand) return kInsufficientBuffer;
  Result r = Transmit(command, commandLength, response, capacity, responseLength);
  if (r != kSuccess) return r;
  size_t n = *responseLength;
  // A T=0 card asks with 6C xx for the same command with Le xx; only a
  // command that ends in Le (or has no body) can be sent so again.
  bool endsInLe = commandLength == 4 || commandLength == 5 || commandLength == 6u + command[4];
  if (protocol_ == kProtocolT0 && response[n - 2] == 0x6C && endsInLe) {
    uint8_t again[devops::kLongestCommand];
    common::WipeOnExit wipeAgain(again, sizeof again);
    size_t length = commandLength == 4 ? 5 : commandLength;
    std::memcpy(again, command, commandLength);
    again[length - 1] = response[n - 1];
    r = Transmit(again, length, response, capacity, responseLength);
  }
  return r;
}

}  // namespace pcsc
}  // namespace device
