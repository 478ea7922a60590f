#include "messages.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "byte_routines.h"
#include "hex.h"
#include "named_messages.h"
#include "status_word_messages.h"

namespace cardapp {
namespace {

// Writes "text，错误码：code" into the caller's message. The texts of the tables
// fit with room to spare; a longer one would be cut at the area's last byte,
// as a bounded printf cuts it.
class MessageWriter {
 public:
  explicit MessageWriter(char* message) : message_(message) { message_[0] = '\0'; }

  MessageWriter& Text(const char* text) {
    const size_t n = std::min(std::strlen(text), kLongest - length_);
    std::memcpy(message_ + length_, text, n);
    length_ += n;
    message_[length_] = '\0';
    return *this;
  }

  void Code(int32_t code) {
    // The decimal digits, written backwards from the end of the area.
    std::array<char, 12> digits = {};  // "-2147483648" and its zero byte
    size_t at = digits.size() - 1;
    uint32_t magnitude = code < 0 ? 0u - static_cast<uint32_t>(code) : static_cast<uint32_t>(code);
    do {
      digits[--at] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (code < 0) digits[--at] = '-';
    Text("，错误码：").Text(digits.data() + at);
  }

 private:
  static constexpr size_t kLongest = CARD_MESSAGE_SIZE - 1;
  char* message_;
  size_t length_ = 0;
};

void WriteStatusWordMessage(int32_t code, int32_t base, const char* prefix, char* message) {
  // Only the low 16 bits of what is left are a status word.
  std::array<uint8_t, 2> statusWord = {};
  IntToBytes(-code - base, 2, statusWord.data());
  std::array<char, kStatusWordMessageSize> hexText = {};
  common::BytesToHex(statusWord.data(), 2, hexText.data());
  std::array<char, kStatusWordMessageSize> text = {};
  StatusWordMessage(hexText.data(), text.data());
  MessageWriter(message).Text(prefix).Text(text.data()).Code(code);
}

void WriteFixedMessage(const char* text, int32_t code, char* message) { MessageWriter(message).Text(text).Code(code); }

}  // namespace

void FormatResultMessage(int32_t code, char* message) {
  if (const char* named = FindNamedMessage(code)) {
    WriteFixedMessage(named, code, message);
  } else if (code >= CARD_ENCRYPTOR_FIRST && code <= CARD_ENCRYPTOR_LAST) {
    WriteFixedMessage("加密机返回错误", code, message);
  } else if (code >= -299999 && code <= -210000) {
    WriteStatusWordMessage(code, CARD_CONTACTLESS_STATUS_BASE, "非接触式卡片通讯错误，", message);
  } else if (code >= -399999 && code <= -310000) {
    WriteStatusWordMessage(code, CARD_CONTACT_STATUS_BASE, "接触式卡片通讯错误，", message);
  } else {
    WriteFixedMessage("其它未知错误", code, message);
  }
}

}  // namespace cardapp
