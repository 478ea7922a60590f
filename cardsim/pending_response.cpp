/*
 * Decides whether a finished answer goes out at once, is held for GET RESPONSE, or is turned down
 * for a short Le. Deliver drops older data first, and Fetch then hands out the held bytes from
 * offset_ up to length_. A refused Fetch leaves both as they were, so the terminal can ask again.
 */
#include "pending_response.h"

#include <cstring>

namespace cardsim {

void PendingResponse::Deliver(const CommandApdu& command, const ResponseApdu& result, bool t0Manner,
                              ResponseApdu* out) {
  Clear();
  if (result.status() != sw::kSuccess || result.dataLength() == 0) {
    *out = result;
    return;
  }
  if (t0Manner && command.lc > 0) {
    std::memcpy(data_.data(), result.data(), result.dataLength());
    length_ = result.dataLength();
    out->Fail(sw::BytesRemaining(length_));
    return;
  }
  // Nothing is kept on this path, so the terminal has to repeat the command: 40 bytes with Le 16
  // give WrongLe(40).
  if (command.hasLe && command.ne < result.dataLength()) {
    out->Fail(sw::WrongLe(result.dataLength()));
    return;
  }
  *out = result;
}

void PendingResponse::Fetch(const CommandApdu& command, ResponseApdu* out) {
  out->Clear();
  if (offset_ >= length_) {
    out->Fail(sw::kConditionsNotSatisfied);
    return;
  }
  if (command.p1 != 0 || command.p2 != 0) {
    out->Fail(sw::kWrongP1P2);
    return;
  }
  if (command.lc > 0) {
    out->Fail(sw::kWrongLength);
    return;
  }
  size_t remaining = length_ - offset_;
  // Le 00 (or none) takes whatever is there; a larger Le than what is left is refused.
  size_t wanted = command.hasLe ? command.ne : kMaxResponseData;
  if (wanted != kMaxResponseData && wanted > remaining) {
    out->Fail(sw::WrongLe(remaining));
    return;
  }
  size_t n = wanted < remaining ? wanted : remaining;
  out->Append(data_.data() + offset_, n);
  offset_ += n;
  // With 40 bytes held, a fetch of 16 moves offset_ to 16 and reports 24 more.
  if (offset_ < length_) {
    out->SetStatus(sw::BytesRemaining(length_ - offset_));
  } else {
    Clear();
  }
}

}  // namespace cardsim
