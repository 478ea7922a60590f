// The holder line of the card library ("number|name|id|type|sex|contact|",
// GBK): its six fields, what each is called, and the split. cardread (text and
// JSON), cardd and the test window take them from here; the examples and the
// man page spell them out by hand, and a test holds them to this table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace common {

// Every field is ended by the separator, the last one too.
constexpr char kHolderSeparator = '|';
constexpr size_t kHolderFieldCount = 6;

struct HolderField {
  const char* name;   // its name in JSON (cardread --json, cardd)
  const char* label;  // its label for people (cardread, the window)
};

// The labels are written in UTF-8; a file compiled to GBK
// (-fexec-charset=GBK, as the window's are) gets them in GBK. The table has
// internal linkage, so each file holds it in its own character set.
constexpr HolderField kHolderFields[kHolderFieldCount] = {
    {"card_number", "市民卡卡号"},         {"holder_name", "持卡人姓名"},
    {"identity_number", "持卡人证件号码"}, {"identity_type", "持卡人证件类型"},
    {"sex", "持卡人性别"},                 {"contact_card_number", "接触式卡号"},
};

// A line that does not split into the six fields is refused everywhere, never
// shown shifted: the word that cardread --json and cardd answer with, and the
// message every reader shows (in the character set of the file, as above).
constexpr char kBadHolderLine[] = "bad_holder_line";
constexpr char kBadHolderLineMessage[] = "持卡人信息应为六个以“|”结尾的字段";

using HolderFields = std::array<std::string_view, kHolderFieldCount>;

// A GBK lead byte begins a two-byte character and takes the next byte with it,
// whatever that byte is ('|' included).
constexpr bool IsGbkLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// The second byte of a GBK character may be '|' (0x7C), so the line is walked
// character by character rather than searched for the byte. False unless the
// line holds exactly six fields, each ended by '|'.
bool SplitHolderLine(std::string_view line, HolderFields* fields);

}  // namespace common
