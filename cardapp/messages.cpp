#include "messages.h"

#include <array>
#include <cstdio>

#include "byte_routines.h"
#include "hex.h"
#include "named_messages.h"
#include "status_word_messages.h"

namespace cardapp {
namespace {

void WriteStatusWordMessage(int32_t code, int32_t base, const char* prefix, char* message) {
  // Only the low 16 bits of what is left are a status word.
  std::array<uint8_t, 2> statusWord = {};
  IntToBytes(-code - base, 2, statusWord.data());
  std::array<char, kStatusWordMessageSize> hexText = {};
  common::BytesToHex(statusWord.data(), 2, hexText.data());
  std::array<char, kStatusWordMessageSize> text = {};
  StatusWordMessage(hexText.data(), text.data());
  std::snprintf(message, CARD_MESSAGE_SIZE, "%s%s，错误码：%d", prefix, text.data(), static_cast<int>(code));
}

void WriteFixedMessage(const char* text, int32_t code, char* message) {
  std::snprintf(message, CARD_MESSAGE_SIZE, "%s，错误码：%d", text, static_cast<int>(code));
}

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
