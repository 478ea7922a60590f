// The JSON answers of the card endpoints, made on the HTTP threads from what
// the card worker's calls gave (the worker's time is the reader's: it only
// calls). The names are the vocabulary of common/holder_line.h and
// common/answer_names.h, as cardread --json prints them.
#pragma once

#include <cstdint>

#include "card_calls.h"
#include "card_outcome.h"
#include "reply.h"

namespace cardd {

class CardAnswers {
 public:
  explicit CardAnswers(const common::CardCalls& calls) : calls_(calls) {}

  // {"code": 0, "card_number": ..., "holder_name": ..., "identity_number": ...,
  //  "identity_type": ..., "sex": ..., "contact_card_number": ...} or
  //  {"code": c, "message": ...}; 502 for a line that is not six fields.
  Reply Card(const CardOutcome& outcome) const;
  // {"code": 0, "qr_text": ...} or {"code": c, "message": ...}
  Reply QrCode(const CardOutcome& outcome) const;
  // {"code": c, "message": ...}. CardGetErrMessage keeps no state and takes
  // no lock, so it is called here rather than by the card worker.
  Reply Message(int32_t code) const;
  // {"status": "ok", "version": ...}
  Reply Health() const;

 private:
  Reply Failure(int32_t code) const;

  common::CardCalls calls_;
};

}  // namespace cardd
