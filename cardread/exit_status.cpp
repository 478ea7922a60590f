#include "exit_status.h"

#include "card_result_codes.h"

namespace cardread {

ExitStatus ExitStatusOf(int32_t code) {
  if (code >= 0) return kExitRead;
  switch (code) {
    // The reader itself, its security modules (PSAMs) in the contact slots,
    // the configuration or the libraries: nothing a card holder can change.
    case CARD_E_OPEN_READER:
    case CARD_E_CLOSE_READER:
    case CARD_E_RF_RESET:
    case CARD_E_CPU_PARAMETER:
    case CARD_E_CPU_NO_ANSWER:
    case CARD_E_CPU_UNSUPPORTED:
    case CARD_E_CPU_COMMAND_PARAMETER:
    case CARD_E_BAD_PARAMETER:
    case CARD_E_LIBRARY_LOAD:
      return kExitReaderError;
    default:
      break;
  }
  // A status word of a security module in a contact slot.
  if (code <= -310000 && code >= -399999) return kExitReaderError;
  return kExitCardError;
}

}  // namespace cardread
