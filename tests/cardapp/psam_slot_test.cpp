// The PSAM slots of the configuration, as the driver sees them in the slot
// arguments of a protected city card's read and of a social-security read.
#include <optional>

#include "card_scripts.h"

namespace cardtests {
namespace {

struct SlotCase {
  const char* name;
  std::optional<std::string> value;  // none: the key is missing
  int32_t slot;
};

// Test names carry the case's name; what CTest shows beside it is the value
// and the slot it gives.
void PrintTo(const SlotCase& c, std::ostream* os) {
  if (c.value) {
    *os << "value \"" << (c.value->size() > 12 ? c.value->substr(0, 12) + "..." : *c.value) << "\"";
  } else {
    *os << "no key";
  }
  *os << ", slot " << c.slot;
}

class PsamSlotFromConfiguration : public CardReadFixture, public ::testing::WithParamInterface<SlotCase> {
 protected:
  // The key under test holds the case's value; the other one holds 9.
  void LoadWith(const char* key) {
    std::string ini = "[dllname_config]\ndllname=" + FakeDriverName() + "\n[reader_config]\n";
    for (const char* k : {"psamid", "sipsamid"}) {
      if (std::string(k) != key) ini += std::string(k) + "=9\n";
      else if (GetParam().value) ini += std::string(k) + "=" + *GetParam().value + "\n";
    }
    scratch_.WriteLocal("CardReader_QK.INI", ini);
    ASSERT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
    ResetFake();
  }
  void ExpectSlot(int32_t slot) {
    ASSERT_EQ(CallsOf("Reader_SetCpuPara").size(), 1u);
    EXPECT_EQ(CallsOf("Reader_SetCpuPara")[0].args[1], slot);
    EXPECT_EQ(CallsOf("Reader_CpuReset").at(0).args[1], slot);
    ASSERT_FALSE(CallsOf("Reader_CpuApdu").empty());
    for (const FakeCall& c : CallsOf("Reader_CpuApdu")) EXPECT_EQ(c.args[1], slot);
  }
};

TEST_P(PsamSlotFromConfiguration, PsamidIsTheCityCardSlot) {
  LoadWith("psamid");
  Play(CityCardScript("7590"));
  char info[500];
  ASSERT_EQ(ReadCardInfo(info), 0);
  ExpectSlot(GetParam().slot);
}

TEST_P(PsamSlotFromConfiguration, SipsamidIsTheSocialSecuritySlot) {
  LoadWith("sipsamid");
  Play(SocialSecurityScript());
  char info[500];
  ASSERT_EQ(ReadCardInfo(info), 0);
  ExpectSlot(GetParam().slot);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PsamSlotFromConfiguration,
    ::testing::Values(SlotCase{"Missing", std::nullopt, 0}, SlotCase{"Empty", std::string(""), 0},
                      SlotCase{"Letters", std::string("abc"), 0}, SlotCase{"BlankThenThree", std::string(" 3"), 3},
                      SlotCase{"MinusTwo", std::string("-2"), -2}, SlotCase{"DigitsThenLetters", std::string("4x"), 4},
                      SlotCase{"SixtyDigitsSaturate", std::string(60, '9'), 2147483647},
                      SlotCase{"SixtyDigitsNegativeSaturate", "-" + std::string(59, '9'), INT32_MIN}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardtests
