#include "holder_info.h"

#include <array>
#include <cstring>

#include "apdu_card.h"
#include "apdu_exchange.h"
#include "byte_routines.h"
#include "holder_fields.h"
#include "city_card_path.h"
#include "social_security_path.h"
#include "card_result_codes.h"
#include "secure_wipe.h"

namespace cardapp {
namespace {

constexpr std::array<uint8_t, 9> kCityCardApplication = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x86, 0x98, 0x07, 0x01};

// Appends texts to a fixed line; remembers when one did not fit.
class LineBuilder {
 public:
  explicit LineBuilder(std::array<char, CARD_HOLDER_INFO_SIZE>& line) : line_(line) {}
  void Field(const char* text) {
    const size_t n = std::strlen(text);
    // The field, its "|" and the line's final NUL must fit.
    if (overflowed_ || length_ + n + 2 > line_.size()) {
      overflowed_ = true;
      return;
    }
    std::memcpy(line_.data() + length_, text, n);
    length_ += n;
    line_[length_++] = '|';
    line_[length_] = '\0';
  }
  bool overflowed() const { return overflowed_; }
  size_t length() const { return length_; }

 private:
  std::array<char, CARD_HOLDER_INFO_SIZE>& line_;
  size_t length_ = 0;
  bool overflowed_ = false;
};

// Builds the line in a local buffer first, so that the caller's buffer
// receives a complete line or nothing.
int32_t ComposeHolderLine(HolderFields& f, char* info) {
  std::array<char, CARD_HOLDER_INFO_SIZE> line = {};
  LineBuilder builder(line);
  builder.Field(f.cardNumber.data());
  builder.Field(TrimSpaces(f.name.data()));
  builder.Field(TrimSpaces(f.identityNumber.data()));
  builder.Field("00");
  builder.Field(TrimSpaces(f.sex.data()));
  builder.Field(TrimSpaces(f.contactCardNumber.data()));
  // Neither path fills fields that could add up to more; never hand out a cut line.
  if (builder.overflowed()) return CARD_E_BAD_PARAMETER;
  std::memcpy(info, line.data(), builder.length() + 1);
  return 0;
}

}  // namespace

int32_t ReadHolderInfo(char* info) {
  // This read's fields start empty and are wiped when the line is composed:
  // nothing of one card stays behind for the next.
  HolderFields fields = {};
  const common::WipeOnExit wipeFields(&fields, sizeof fields);
  ResponseArea selectAnswer;
  const bool cityCard =
      IccSelectFile(0x04, 0x00, kCityCardApplication.data(), static_cast<int32_t>(kCityCardApplication.size()),
                    selectAnswer) >= 0;
  // Whatever made the city-card selection fail, the other application is tried.
  const int32_t result = cityCard ? ReadCityCardHolder(fields) : ReadSocialSecurityHolder(fields);
  if (result < 0) return result;
  return ComposeHolderLine(fields, info);
}

}  // namespace cardapp
