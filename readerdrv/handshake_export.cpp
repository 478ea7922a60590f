// The compatibility check through which the card library recognises a driver
// built to work with it.
#include <cstddef>

#include "handshake.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares over the agreed text's length without regard to case; what the
// caller's text holds after that is not looked at. A shorter text fails at
// its NUL, so nothing beyond it is read.
template <size_t N>
bool MatchesAgreedText(const char* text, const char (&agreed)[N]) {
  if (text == nullptr) return false;
  for (size_t i = 0; i + 1 < N; ++i)
    if (Lower(text[i]) != Lower(agreed[i])) return false;
  return true;
}

}  // namespace

int32_t CARD_CALL Reader_Config(int32_t number1, int32_t number2, int32_t number3, const char* text1,
                                const char* text2, int32_t number4, const char* text3, int32_t number5) {
  const bool agreed = number1 == common::handshake::kNumber1 && number2 == common::handshake::kNumber2 &&
                      number3 == common::handshake::kNumber3 && MatchesAgreedText(text1, common::handshake::kText1) &&
                      MatchesAgreedText(text2, common::handshake::kText2) && number4 == common::handshake::kNumber4 &&
                      MatchesAgreedText(text3, common::handshake::kText3) && number5 == common::handshake::kNumber5;
  return agreed ? CARD_OK : CARD_E_BAD_PARAMETER;
}
