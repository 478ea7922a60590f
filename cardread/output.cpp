#include "output.h"

#include <cstdio>

#include "console.h"
#include "holder_line.h"
#include "text.h"

namespace cardread {
namespace {

struct Field {
  const char* key;    // JSON name
  const char* label;  // the test window's label
};

constexpr Field kFields[] = {
    {"card_number", "市民卡卡号"},          {"holder_name", "持卡人姓名"},
    {"identity_number", "持卡人证件号码"},  {"identity_type", "持卡人证件类型"},
    {"sex", "持卡人性别"},                  {"contact_card_number", "接触式卡号"},
};
static_assert(sizeof kFields / sizeof kFields[0] == common::kHolderFieldCount, "one label per field");

void Out(const std::string& text) { plat::WriteText(plat::Stream::Output, text); }

}  // namespace

std::string Utf8FromGbk(const char* gbk) {
  std::string utf8;
  if (plat::GbkToUtf8(gbk, &utf8)) return utf8;
  // Convert what can be converted: ASCII as it is, each other byte or pair
  // that GBK does not know as the replacement character.
  utf8.clear();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk); *p != 0; ++p) {
    if (*p < 0x80) {
      utf8 += static_cast<char>(*p);
      continue;
    }
    std::string pair;
    if (p[1] != 0 && plat::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p), 2), &pair)) {
      utf8 += pair;
      ++p;
    } else {
      utf8 += "\xEF\xBF\xBD";
    }
  }
  return utf8;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void PrintHolder(const char* line, bool json) {
  // A malformed line is shown as far as it goes rather than not at all.
  common::HolderFields fields;
  common::SplitHolderLine(line, &fields);
  std::string text = json ? "{" : "";
  for (size_t i = 0; i < common::kHolderFieldCount; ++i) {
    const std::string value = Utf8FromGbk(std::string(fields[i]).c_str());
    if (json) {
      text += (i == 0 ? "" : ",") + JsonString(kFields[i].key) + ":" + JsonString(value);
    } else {
      text += std::string(kFields[i].label) + "：" + value + "\n";
    }
  }
  Out(json ? text + "}\n" : text);
}

void PrintQrText(const char* text, bool json) {
  const std::string value = Utf8FromGbk(text);
  Out(json ? "{" + JsonString("qr_text") + ":" + JsonString(value) + "}\n" : "二维码：" + value + "\n");
}

void PrintMessage(int32_t code, const char* message, bool json) {
  const std::string value = Utf8FromGbk(message);
  Out(json ? "{\"code\":" + std::to_string(code) + ",\"message\":" + JsonString(value) + "}\n" : value + "\n");
}

void PrintFailure(int32_t code, const char* message, bool json) {
  if (json) {
    PrintMessage(code, message, true);
  } else {
    Out("读取失败：" + Utf8FromGbk(message) + "\n");
  }
}

}  // namespace cardread
