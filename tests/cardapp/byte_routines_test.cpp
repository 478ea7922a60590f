// The byte and text routines of the card layer, and the shared hex routine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "byte_routines.h"
#include "card_core_fixture.h"
#include "hex.h"

namespace cardtests {
namespace {

using cardapp::IntToBytes;
using cardapp::TrimSpaces;
using cardapp::XorBytes;

// Negative values come out as zeros, not as their two's complement: -5 in two bytes is 0000. A
// count above four pads with leading zeros, and one too small for the value drops its high bytes,
// so 0x12345 in two bytes is 2345.
TEST(IntToBytes, WritesBigEndianAndKeepsOnlyTheLowBytes) {
  struct Case {
    int32_t value;
    int32_t count;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{0x6A82, 2, "6A82"},
                                         {-5, 2, "0000"},
                                         {0x12345, 2, "2345"},
                                         {0x12345, 4, "00012345"},
                                         {0x12345, 6, "000000012345"},
                                         {0x7FFFFFFF, 4, "7FFFFFFF"},
                                         {INT32_MIN, 4, "00000000"},
                                         {0x1FF, 1, "FF"}}) {
    SCOPED_TRACE(c.value);
    // The largest count in the table is 6, so there is always a marked byte left after the output
    // to check.
    std::array<uint8_t, 8> out;
    out.fill(0xEE);
    EXPECT_EQ(IntToBytes(c.value, c.count, out.data()), 0);
    EXPECT_EQ(HexText(out.data(), static_cast<size_t>(c.count)), c.expected);
    EXPECT_EQ(out[static_cast<size_t>(c.count)], 0xEE) << "nothing written after count bytes";
  }
}

TEST(IntToBytes, CountZeroOrLessWritesNothing) {
  for (int32_t count : {0, -1}) {
    uint8_t out[2] = {0xEE, 0xEE};
    EXPECT_EQ(IntToBytes(0x1234, count, out), 0);
    EXPECT_EQ(out[0], 0xEE);
  }
}

TEST(XorBytes, CombinesByteWiseAndIgnoresEmptyLengths) {
  const std::vector<uint8_t> a = Hex("00FF0F3C");
  const std::vector<uint8_t> b = Hex("FFFF0FC3");
  // One byte more than the length combined, so that writing too far would change the final EE.
  uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(XorBytes(a.data(), b.data(), out, 4), 0);
  EXPECT_EQ(HexText(out, 5), "FF0000FFEE");
  // A length of zero or less still returns 0; it counts as nothing to do, not as an error.
  for (int32_t length : {0, -3}) {
    uint8_t untouched[1] = {0xEE};
    EXPECT_EQ(XorBytes(a.data(), b.data(), untouched, length), 0);
    EXPECT_EQ(untouched[0], 0xEE);
  }
}

// Only the space character is trimmed: tabs stay, and so do bytes above 0x7F, which are negative
// where char is signed.
TEST(TrimSpaces, SkipsLeadingAndCutsTrailingSpacesOnly) {
  struct Case {
    std::string text;
    std::string result;   // the text at the returned position
    size_t offset;        // where the returned position lies in the text
  };
  for (const Case& c : std::vector<Case>{{"  ab ", "ab", 2},
                                         {"ab", "ab", 0},
                                         {"", "", 0},
                                         {"a b  ", "a b", 0},
                                         {"\tab\t ", "\tab\t", 0},
                                         {" \xD5\xC5\xC8\xFD  ", "\xD5\xC5\xC8\xFD", 1}}) {
    SCOPED_TRACE(c.text);
    // Zero-filled because the copy below brings no terminator of its own.
    std::array<char, 32> buffer = {};
    std::memcpy(buffer.data(), c.text.data(), c.text.size());
    char* start = TrimSpaces(buffer.data());
    // The text is not moved. The result points into the caller's buffer past the leading spaces,
    // so it lives only as long as that buffer.
    EXPECT_EQ(start, buffer.data() + c.offset);
    EXPECT_EQ(std::string(start), c.result);
  }
}

TEST(TrimSpaces, LeavesATextOfSpacesOnlyEmpty) {
  char text[] = "    ";
  char* start = TrimSpaces(text);
  EXPECT_STREQ(start, "");
  EXPECT_STREQ(text, "") << "the trailing spaces are cut in place";
  // Where the returned pointer lies is left open for such a text; it only has to stay within the
  // four spaces or on their terminator.
  EXPECT_GE(start, text);
  EXPECT_LE(start, text + 4);
}

TEST(BytesToHex, WritesUpperCasePairsAndAZeroByte) {
  const std::vector<uint8_t> bytes = Hex("0AFF00");
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(common::BytesToHex(bytes.data(), 2, out), 0);
  // The explicit length keeps the zero byte inside the comparison: two input bytes take four
  // digits and a terminator, and the sixth byte must still be x.
  EXPECT_EQ(std::string(out, 6), std::string("0AFF\0x", 6));
  EXPECT_EQ(common::BytesToHex(bytes.data(), 3, out), 0);
  EXPECT_STREQ(out, "0AFF00");
}

// The output needs room for at least one byte even when there is nothing to convert.
TEST(BytesToHex, LengthZeroOrLessWritesOnlyTheZeroByte) {
  for (int length : {0, -2}) {
    char out[3] = {'x', 'x', 'x'};
    EXPECT_EQ(common::BytesToHex(reinterpret_cast<const uint8_t*>("\x12"), length, out), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 'x');
  }
}

}  // namespace
}  // namespace cardtests
