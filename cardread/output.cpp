/*
 * Builds each answer as one complete UTF-8 text, labelled or JSON, and writes it to standard
 * output in a single call. GBK texts pass through Utf8FromGbk first, and JsonString then quotes
 * them for JSON. Failures go to the same stream as results.
 */
#include "output.h"

#include <cstdio>

#include "answer_names.h"
#include "console.h"
#include "holder_line.h"
#include "text.h"

namespace cardread {
namespace {

void Out(const std::string& text) { plat::WriteText(plat::Stream::Output, text); }

// Takes text that is already UTF-8, so callers holding a GBK message convert it first.
std::string FailureLine(const std::string& utf8Message) { return "读取失败：" + utf8Message + "\n"; }

}  // namespace

std::string Utf8FromGbk(const char* gbk) {
  std::string utf8;
  if (plat::GbkToUtf8(gbk, &utf8)) return utf8;
  // Convert what can be converted: ASCII as it is, each other byte or pair
  // that GBK does not know as the replacement character.
  utf8.clear();
  // If a pair is refused, p moves on by one byte only. For 41 FF 42 this gives A, the replacement
  // character and B, so a bad byte does not swallow its neighbour.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk); *p != 0; ++p) {
    if (*p < 0x80) {
      utf8 += static_cast<char>(*p);
      continue;
    }
    std::string pair;
    // The test for zero keeps a lone last byte from being paired with the terminator, which would
    // carry p past the end.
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

bool PrintHolder(std::string_view line, bool json) {
  common::HolderFields fields;
  // The line is split before anything is written, so a bad line prints only the refusal, and the
  // caller has nothing left to report.
  if (!common::SplitHolderLine(line, &fields)) {
    PrintRefusal(common::kBadHolderLine, common::kBadHolderLineMessage, json);
    return false;
  }
  std::string text = json ? "{" : "";
  for (size_t i = 0; i < common::kHolderFieldCount; ++i) {
    // The copy provides the terminating zero that Utf8FromGbk looks for.
    const std::string value = Utf8FromGbk(std::string(fields[i]).c_str());
    if (json) {
      text += (i == 0 ? "" : ",") + JsonString(common::kHolderFields[i].name) + ":" + JsonString(value);
    } else {
      text += std::string(common::kHolderFields[i].label) + "：" + value + "\n";
    }
  }
  Out(json ? text + "}\n" : text);
  return true;
}

void PrintQrText(const char* text, bool json) {
  const std::string value = Utf8FromGbk(text);
  Out(json ? "{" + JsonString(common::answer::kQrText) + ":" + JsonString(value) + "}\n" : "二维码：" + value + "\n");
}

void PrintMessage(int32_t code, const char* message, bool json) {
  const std::string value = Utf8FromGbk(message);
  Out(json ? "{" + JsonString(common::answer::kCode) + ":" + std::to_string(code) + "," +
                 JsonString(common::answer::kMessage) + ":" + JsonString(value) + "}\n"
           : value + "\n");
}

void PrintFailure(int32_t code, const char* message, bool json) {
  if (json) {
    PrintMessage(code, message, true);
  } else {
    Out(FailureLine(Utf8FromGbk(message)));
  }
}

// The message is UTF-8 already and must not go through Utf8FromGbk, unlike those of PrintFailure.
void PrintRefusal(const char* word, const char* utf8Message, bool json) {
  Out(json ? "{" + JsonString(common::answer::kError) + ":" + JsonString(word) + "," +
                 JsonString(common::answer::kMessage) + ":" + JsonString(utf8Message) + "}\n"
           : FailureLine(utf8Message));
}

}  // namespace cardread
