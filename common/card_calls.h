// The card library's three entry points as a caller holds them: typed by the
// public header, so that the compiler checks every call against it. Programs
// fill the table from the library (card_library.h) or from the functions they
// import; their tests hand in scripted ones.
#pragma once

#include "cardapp.h"

namespace common {

struct CardCalls {
  decltype(&CardReadCardInfo) readCardInfo = nullptr;
  decltype(&CardGetQrInfo) getQrInfo = nullptr;
  decltype(&CardGetErrMessage) getErrMessage = nullptr;

  bool complete() const { return readCardInfo != nullptr && getQrInfo != nullptr && getErrMessage != nullptr; }
};

}  // namespace common
