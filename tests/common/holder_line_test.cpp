// The holder line splits into exactly six fields, each ended by "|", walked
// character by character: the second byte of a GBK character may be 0x7C.
#include "holder_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::HolderFields;

TEST(HolderLine, SecondByteOfACharacterIsNotASeparator) {
  // 瑋 (AC 7C), 弢 (8F 7C), 珅 (AB 7C) and 億 (83 7C) end in "|".
  HolderFields fields;
  ASSERT_TRUE(common::SplitHolderLine("3100|\xD5\xC5\xAC\x7C|\x8F\x7C\xAB\x7C|00|\x83\x7C||", &fields));
  EXPECT_EQ(fields[0], "3100");
  EXPECT_EQ(fields[1], "\xD5\xC5\xAC\x7C");
  EXPECT_EQ(fields[2], "\x8F\x7C\xAB\x7C");
  EXPECT_EQ(fields[3], "00");
  EXPECT_EQ(fields[4], "\x83\x7C");
  EXPECT_EQ(fields[5], "");
}

TEST(HolderLine, EmptyFieldsAreFields) {
  HolderFields fields;
  ASSERT_TRUE(common::SplitHolderLine("||||||", &fields));
  for (const auto& field : fields) EXPECT_EQ(field, "");
}

TEST(HolderLine, AnythingButSixFieldsEachEndedBySeparatorIsRefused) {
  HolderFields fields;
  for (const std::string bad : {
           "",                    // nothing
           "A|B|C|D",             // four fields
           "1|2|3|00|1|",         // five
           "1|2|3|00|1|6",        // the last one not ended
           "1|2|3|00|1|6|7|",     // seven
           "1|2|3|00|1|6|x",      // something after the sixth
           "1|2|3|00|1|6\x83",    // a lead byte whose second byte is missing
           "1|2|3|00|1|6\x83|",   // the last separator taken by a character
       }) {
    EXPECT_FALSE(common::SplitHolderLine(bad, &fields)) << bad;
  }
}

}  // namespace
