// A card read through the card library, as any caller makes it: its result
// code and message, and of the holder's fields only their lengths.
#include <cstring>
#include <string>

#include "card_library.h"
#include "card_result_codes.h"
#include "card_watch.h"
#include "chain.h"
#include "holder_line.h"
#include "library_names.h"
#include "output.h"
#include "secure_wipe.h"

namespace cardread::diagnosis {

// Runs load, read and split in turn and returns at the first that fails, so the advice fits the
// step that broke.
LinkReport CheckCardRead() {
  LinkReport r{Link::kCardRead};
  const common::CardLibrary library;
  if (!library.loaded()) {
    r.verdict = Verdict::kFault;
    r.found = std::string(plat::CardLibraryFileName()) + " could not be loaded";
    r.advice = "Put " + std::string(plat::CardLibraryFileName()) + " beside cardread (or on the library path).";
    return r;
  }
  char info[500] = {};
  // Declared after info, so it is destroyed first, while the buffer still exists, and it covers
  // each return below.
  const common::WipeOnExit wipe(info, sizeof info);
  const int32_t result = library.calls().readCardInfo(info);
  char message[CARD_MESSAGE_SIZE + 16] = {};
  library.calls().getErrMessage(result, message);
  if (result != 0) {
    r.verdict = Verdict::kFault;
    // The message arrives in GBK and is converted here. The report's output functions convert only
    // text that is not valid UTF-8, so it is not converted twice.
    r.found = "result " + std::to_string(result) + ": " + Utf8FromGbk(message);
    r.advice = common::IsNoCard(result)
                   ? "Lay the citizen card on the reader and try again."
                   : "Look the code up in result-codes.md (cardread --message " + std::to_string(result) +
                         " gives its message) and check the part of the reader it names.";
    return r;
  }
  common::HolderFields fields;
  // strnlen keeps the view inside the buffer even if the library wrote no terminator.
  if (!common::SplitHolderLine(std::string_view(info, strnlen(info, sizeof info)), &fields)) {
    r.verdict = Verdict::kFault;
    r.found = "result 0, but the holder line is not six fields each ended by \"|\"";
    r.advice = "Install the card library and driver of one version: this card library breaks its promise.";
    return r;
  }
  // A diagnosis may be passed on to others, so a field such as a 12-byte name appears as 12 and
  // never as its content.
  r.found = "result 0; the fields' lengths in bytes:";
  for (size_t i = 0; i < common::kHolderFieldCount; ++i)
    r.found += std::string(i == 0 ? " " : ", ") + common::kHolderFields[i].name + " " + std::to_string(fields[i].size());
  return r;
}

}  // namespace cardread::diagnosis
