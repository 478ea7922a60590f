// The card library's three entry points as a caller holds them: typed by the
// public header, so that the compiler checks every call against it. Programs
// fill the table from the library (card_library.h) or from the functions they
// import; their tests hand in scripted ones.
#pragma once

#include <cstddef>

#include "cardapp.h"

namespace common {

// The areas a caller hands to the library: larger than the longest text the
// library promises, so that a library that wrote more would still leave a
// terminated text in them.
constexpr size_t kCardTextAreaSize = 2048;    // a holder line or a QR code
constexpr size_t kCardMessageAreaSize = 256;  // a result code's message
static_assert(kCardTextAreaSize > CARD_HOLDER_INFO_SIZE && kCardTextAreaSize > CARD_QR_TEXT_SIZE);
static_assert(kCardMessageAreaSize > CARD_MESSAGE_SIZE);

struct CardCalls {
  decltype(&CardReadCardInfo) readCardInfo = nullptr;
  decltype(&CardGetQrInfo) getQrInfo = nullptr;
  decltype(&CardGetErrMessage) getErrMessage = nullptr;

  bool complete() const { return readCardInfo != nullptr && getQrInfo != nullptr && getErrMessage != nullptr; }
};

}  // namespace common
