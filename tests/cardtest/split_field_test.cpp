#include "split_field.h"

#include <gtest/gtest.h>

namespace {

struct Split {
  const char* text;
  const char* separator;
  int index;
  const char* field;
};

class SplitFieldCases : public ::testing::TestWithParam<Split> {};

TEST_P(SplitFieldCases, GivesTheField) {
  const Split& c = GetParam();
  EXPECT_EQ(cardtest::SplitField(c.text, c.separator, c.index), c.field)
      << '"' << c.text << "\" on \"" << c.separator << "\" field " << c.index;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitFieldCases,
    ::testing::Values(
        // Six fields and a closing separator, every field in turn.
        Split{"A|B|C|D|E|F|", "|", 1, "A"}, Split{"A|B|C|D|E|F|", "|", 2, "B"}, Split{"A|B|C|D|E|F|", "|", 6, "F"},
        Split{"A|B|C|D|E|F|", "|", 7, ""},  // the empty last field
        Split{"A|B|C|D|E|F|", "|", 8, ""},  // past the last one
        Split{"A|B|C|D|E|F|G", "|", 6, "F"}, Split{"A|B|C|D|E|F|G", "|", 7, "G"},
        // Without a closing separator the last field runs to the end.
        Split{"A|B|C|D", "|", 4, "D"}, Split{"A|B|C|D", "|", 5, ""},
        // Separators that follow each other give empty fields.
        Split{"A||C|D|E|F", "|", 2, ""}, Split{"A||C|D|E|F", "|", 3, "C"},
        // A leading separator makes the first field empty.
        Split{"|B|C", "|", 1, ""}, Split{"|B|C", "|", 2, "B"},
        // No separator at all: the whole text is field 1.
        Split{"ABC", "|", 1, "ABC"}, Split{"ABC", "|", 2, ""},
        // Empty text, index 0 and below, an index far past the end.
        Split{"", "|", 1, ""}, Split{"A|B", "|", 0, ""}, Split{"A|B", "|", -3, ""}, Split{"A|B", "|", 1000000, ""},
        // A separator of several characters, and one that overlaps itself.
        Split{"one<>two<>three", "<>", 2, "two"}, Split{"one<>two<>three", "<>", 3, "three"},
        Split{"a|||b", "||", 2, "|b"},
        // An empty separator splits nothing.
        Split{"A|B", "", 1, ""}));

// The second byte of 瑋 (AC 7C), 弢 (8F 7C) and 珅 (AB 7C) is 0x7C, "|": it
// belongs to its character and does not end the field.
TEST(SplitFieldGbk, SecondByteOfACharacterIsNotASeparator) {
  const std::string line = "3100|\xD5\xC5\xAC\x7C|\x8F\x7C\xAB\x7C|00|1|B2|";
  EXPECT_EQ(cardtest::SplitField(line, "|", 1), "3100");
  EXPECT_EQ(cardtest::SplitField(line, "|", 2), "\xD5\xC5\xAC\x7C");
  EXPECT_EQ(cardtest::SplitField(line, "|", 3), "\x8F\x7C\xAB\x7C");
  EXPECT_EQ(cardtest::SplitField(line, "|", 4), "00");
  EXPECT_EQ(cardtest::SplitField(line, "|", 6), "B2");
  // A lead byte at the very end has no second byte to take.
  EXPECT_EQ(cardtest::SplitField("A|\x81", "|", 2), "\x81");
  // A separator right after a whole character is found.
  EXPECT_EQ(cardtest::SplitField("\xCD\xF5|X", "|", 2), "X");
}

}  // namespace
