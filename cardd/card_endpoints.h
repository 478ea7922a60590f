// The card library's three calls as JSON answers. The library's process-wide
// state must not be used by two calls at once, so card and QR reads pass one
// gate; a request that cannot pass it within the configured wait is answered
// "busy" instead of queueing without end behind a slow reader.
#pragma once

#include <chrono>
#include <mutex>

#include "card_calls.h"
#include "reply.h"

namespace cardd {

// Buffer sizes the service hands to each call.
constexpr int kHolderLineSize = 500;   // the line is at most 118 characters and a zero byte
constexpr int kQrTextSize = 1024;      // the driver copies at most 1023 characters and a zero byte
constexpr int kMessageSize = 256;      // the longest message is 83 bytes and a zero byte

class CardEndpoints {
 public:
  CardEndpoints(const common::CardCalls& calls, std::chrono::milliseconds busyWait) : calls_(calls), busyWait_(busyWait) {}

  // {"code": 0, "card_number": ..., "holder_name": ..., "identity_number": ...,
  //  "identity_type": ..., "sex": ..., "contact_card_number": ...} or
  //  {"code": c, "message": ...} (answer_names.h, holder_line.h)
  Reply ReadCard();
  // {"code": 0, "qr_text": ...} or {"code": c, "message": ...}
  Reply ReadQrCode(int32_t scanParam);
  // {"code": c, "message": ...}; needs no gate, the call keeps no state.
  Reply Message(int32_t code) const;
  // {"status": "ok", "version": ...}
  Reply Health() const;

 private:
  Reply Failure(int32_t code) const;

  common::CardCalls calls_;
  std::chrono::milliseconds busyWait_;
  std::timed_mutex gate_;
};

}  // namespace cardd
