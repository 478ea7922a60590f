#include "apdu_processor.h"

namespace cardsim {

StatusWord UnroutedStatus(bool classKnown, bool insKnown) {
  return classKnown && !insKnown ? sw::kInsNotSupported : sw::kClaNotSupported;
}

bool ApduProcessor::Parse(const uint8_t* bytes, size_t length, CommandApdu* c, ResponseApdu* out) {
  out->Clear();
  if (ParseCommand(bytes, length, c)) return true;
  Refuse(sw::kWrongLength, out);
  return false;
}

void ApduProcessor::Refuse(StatusWord status, ResponseApdu* out) {
  // A refused command still ends what was pending, as any other command does.
  pending_.Clear();
  out->Fail(status);
}

}  // namespace cardsim
