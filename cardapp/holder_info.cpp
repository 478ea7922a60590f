#include "holder_info.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "apdu_card.h"
#include "apdu_exchange.h"
#include "byte_routines.h"
#include "library_state.h"
#include "city_card_path.h"
#include "social_security_path.h"
#include "result_codes.h"

namespace cardapp {
namespace {

constexpr std::array<uint8_t, 9> kCityCardApplication = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x86, 0x98, 0x07, 0x01};

// Formats the line into a local buffer first, so that the caller's buffer
// receives a complete line or nothing.
int32_t ComposeHolderLine(char* info) {
  HolderFields& f = g_state.holderFields;
  std::array<char, kHolderLineSize> line = {};
  const int written = std::snprintf(line.data(), line.size(), "%s|%s|%s|%s|%s|%s|", f.cardNumber.data(),
                                    TrimSpaces(f.name.data()), TrimSpaces(f.identityNumber.data()), "00",
                                    TrimSpaces(f.sex.data()), TrimSpaces(f.contactCardNumber.data()));
  // Neither path fills fields that could add up to more; never hand out a cut line.
  if (written < 0 || written >= kHolderLineSize) return common::kBadParameter;
  std::memcpy(info, line.data(), static_cast<size_t>(written) + 1);
  return 0;
}

}  // namespace

int32_t ReadHolderInfo(char* info) {
  // No byte of an earlier card may reach this card's line.
  g_state.holderFields = {};
  ResponseArea selectAnswer;
  const bool cityCard =
      IccSelectFile(0x04, 0x00, kCityCardApplication.data(), static_cast<int32_t>(kCityCardApplication.size()),
                    selectAnswer) >= 0;
  // Whatever made the city-card selection fail, the other application is tried.
  const int32_t result = cityCard ? ReadCityCardHolder() : ReadSocialSecurityHolder();
  if (result < 0) return result;
  return ComposeHolderLine(info);
}

}  // namespace cardapp
