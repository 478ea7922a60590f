// The compatibility check: the agreed eight values pass, any other fails.
#include "driver_fixture.h"
#include "agreed_handshake.h"

namespace drvtest {
namespace {

// One call's arguments in the order that config takes them, with the result expected for them.
struct HandshakeCase {
  const char* name;
  int32_t n1, n2, n3;
  const char* t1;
  const char* t2;
  int32_t n4;
  const char* t3;
  int32_t n5;
  int32_t expected;
};

using namespace testsupport::handshake;

// Apart from the swapped texts, a failing row changes one value, so each comparison is tried
// alone. Texts are compared without regard to letter case and over the agreed length: "QKCARD-1"
// passes, "QKCAR" fails. Adding 65536 to the fifth number leaves its low 16 bits alone, so a
// comparison cut to 16 bits would wrongly pass it.
const HandshakeCase kCases[] = {
    {"agreed values", kNumber1, kNumber2, kNumber3, kText1, kText2, kNumber4, kText3, kNumber5, 0},
    {"texts in other letter case", kNumber1, kNumber2, kNumber3, "qkcard", "HyReAd", kNumber4, "citizencard3",
     kNumber5, 0},
    {"texts continuing after the agreed characters", kNumber1, kNumber2, kNumber3, "QKCARD-1", "HYREADER", kNumber4,
     "CITIZENCARD3 and more", kNumber5, 0},
    {"first number", kNumber1 + 1, kNumber2, kNumber3, kText1, kText2, kNumber4, kText3, kNumber5, -200099},
    {"second number", kNumber1, kNumber2 - 1, kNumber3, kText1, kText2, kNumber4, kText3, kNumber5, -200099},
    {"third number", kNumber1, kNumber2, 0, kText1, kText2, kNumber4, kText3, kNumber5, -200099},
    {"fourth number", kNumber1, kNumber2, kNumber3, kText1, kText2, -kNumber4, kText3, kNumber5, -200099},
    {"fifth number", kNumber1, kNumber2, kNumber3, kText1, kText2, kNumber4, kText3, kNumber5 + 65536, -200099},
    {"first text", kNumber1, kNumber2, kNumber3, "QKCARE", kText2, kNumber4, kText3, kNumber5, -200099},
    {"second text", kNumber1, kNumber2, kNumber3, kText1, "XYREAD", kNumber4, kText3, kNumber5, -200099},
    {"third text, last character", kNumber1, kNumber2, kNumber3, kText1, kText2, kNumber4, "CITIZENCARD2", kNumber5,
     -200099},
    {"text shorter than agreed", kNumber1, kNumber2, kNumber3, "QKCAR", kText2, kNumber4, kText3, kNumber5, -200099},
    {"empty text", kNumber1, kNumber2, kNumber3, kText1, "", kNumber4, kText3, kNumber5, -200099},
    {"no text", kNumber1, kNumber2, kNumber3, kText1, kText2, kNumber4, nullptr, kNumber5, -200099},
    {"texts swapped", kNumber1, kNumber2, kNumber3, kText2, kText1, kNumber4, kText3, kNumber5, -200099},
};

TEST_F(DriverTest, HandshakeAcceptsOnlyTheAgreedValues) {
  for (const HandshakeCase& c : kCases) {
    // The rows run on one loaded driver, so an earlier acceptance must not carry over to the
    // failing rows. The null text is refused with the same code as a wrong one.
    EXPECT_EQ(drv().config(c.n1, c.n2, c.n3, c.t1, c.t2, c.n4, c.t3, c.n5), c.expected) << c.name;
  }
  // The check is pure comparison; no device is opened for it.
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace drvtest
