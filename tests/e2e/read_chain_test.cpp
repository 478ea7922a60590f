// Reads through the real chain: the card library loads the reader driver named
// in the configuration file, the driver calls the device stand-in, and the
// stand-in's simulator holds the virtual cards of the sample profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "environment.h"
#include "test_support.h"

namespace {

using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);
using GetQrInfoFn = int32_t(CARD_CALL*)(int32_t, char*);

std::string Sample(const std::string& name) { return (testsupport::ProgramDirectory() / "profiles" / name).string(); }

std::string SampleText(const std::string& name) {
  std::ifstream in(Sample(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch directory with the configuration file, a profile chosen through
// the environment, and the card library loaded over the real driver.
class ReadChain : public ::testing::Test {
 protected:
  void Load(const std::string& profilePath, const std::string& readerConfig = "") {
    LoadWith("[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") + "\n[reader_config]\n" +
                 readerConfig,
             profilePath);
  }

  void LoadWith(const std::string& configuration, const std::string& profilePath) {
    scratch_.WriteLocal("CardReader_QK.INI", configuration);
    // The previous variable and library go first: a new one must not be undone by the old.
    card_.reset();
    profile_.reset();
    profile_ = std::make_unique<testsupport::ScopedEnvironment>("CARD_SIM_PROFILE", profilePath);
    card_ = std::make_unique<testsupport::LoadedLibrary>(testsupport::LibraryFileName("cardapp"));
    ASSERT_TRUE(card_->loaded());
    readCardInfo_ = card_->Get<ReadCardInfoFn>("CardReadCardInfo");
    getQrInfo_ = card_->Get<GetQrInfoFn>("CardGetQrInfo");
    ASSERT_NE(readCardInfo_, nullptr);
    ASSERT_NE(getQrInfo_, nullptr);
  }

  // A sample profile with something added at the end of its top object, in a
  // file of its own (the stand-in reads a profile once per name).
  std::string Variant(const std::string& sample, const std::string& addition) {
    std::string json = SampleText(sample);
    json.insert(json.rfind('}'), addition);
    std::string name = "variant-" + std::to_string(++variants_) + ".json";
    scratch_.WriteLocal(name, json);
    return (scratch_.path() / name).string();
  }

  int32_t Read(std::string* line) {
    char info[500];
    std::fill(std::begin(info), std::end(info), '#');
    int32_t result = readCardInfo_(info);
    *line = result == 0 ? std::string(info) : std::string();
    return result;
  }

  testsupport::ScratchDirectory scratch_;
  std::unique_ptr<testsupport::ScopedEnvironment> profile_;
  std::unique_ptr<testsupport::LoadedLibrary> card_;
  ReadCardInfoFn readCardInfo_ = nullptr;
  GetQrInfoFn getQrInfo_ = nullptr;
  int variants_ = 0;
};

struct SampleCard {
  const char* profile;
  const char* line;  // GBK
};

void PrintTo(const SampleCard& c, std::ostream* os) { *os << c.profile; }

class EverySampleCard : public ReadChain, public ::testing::WithParamInterface<SampleCard> {};

TEST_P(EverySampleCard, ReadsItsExactLine) {
  Load(Sample(GetParam().profile));
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, GetParam().line);
  // A second read in the same process gives the same line.
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, EverySampleCard,
    ::testing::Values(
        SampleCard{"city-card-protected.json", "31000000000012345678|王小红|310101198507214521|00|2|B20451178|"},
        SampleCard{"city-card-open.json", "31000000000087654321|李明|310104197603150037|00|1|A10387265|"},
        SampleCard{"social-security-card.json",
                   "310000D1560000050000000000024681|欧阳建国|31011019620918441X|00|1|S31246810|"},
        SampleCard{"dual-application-card.json", "31000000000055501234|张伟|310115199211300318|00|1|C55012340|"},
        SampleCard{"qr-scanner.json", "31000000000087654321|李明|310104197603150037|00|1|A10387265|"}));

TEST_F(ReadChain, EmptyFieldFindsNoCard) {
  Load(Sample("empty-field.json"));
  std::string line;
  EXPECT_EQ(Read(&line), -200006);
}

TEST_F(ReadChain, BuiltInSampleWithoutAnyProfile) {
  Load("");
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", nullptr);
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, "31000000000012345678|王小红|310101198507214521|00|2|B20451178|");
}

// The configuration file shipped beside the programs, copied as it stands,
// reads the built-in sample.
TEST_F(ReadChain, ShippedConfigurationReadsTheBuiltInSample) {
  std::ifstream in(testsupport::ProgramDirectory() / "CardReader_QK.INI", std::ios::binary);
  ASSERT_TRUE(in) << "no CardReader_QK.INI beside the programs";
  LoadWith(std::string(std::istreambuf_iterator<char>(in), {}), "");
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", nullptr);
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, "31000000000012345678|王小红|310101198507214521|00|2|B20451178|");
}

// A PSAM of another issuer computes a cryptogram the card does not accept:
// the card's 63 00 comes back as -(0x6300) - 200000.
TEST_F(ReadChain, WrongKeyOnEitherPathGivesTheCardsRefusal) {
  const std::string otherIssuer =
      R"(, "psams": [{"slot": 0, "atr": "3B00", "master_keys": [)"
      R"({"application": "city", "value": "00112233445566778899AABBCCDDEEFF"},)"
      R"({"application": "social_security", "value": "00112233445566778899AABBCCDDEEFF"}]}])";
  for (const char* sample : {"city-card-protected.json", "social-security-card.json"}) {
    std::string json = SampleText(sample);
    json.erase(json.find("\"psams\""), json.find("\"card\"") - json.find("\"psams\""));
    json.insert(json.rfind('}'), otherIssuer);
    scratch_.WriteLocal(std::string("other-") + sample, json);
    Load((scratch_.path() / (std::string("other-") + sample)).string());
    std::string line;
    EXPECT_EQ(Read(&line), -225344) << sample;
  }
}

// The card leaves the field: while an exchange is under way the driver's
// transfer failure comes back; before the first command, the card library's
// second search no longer finds it.
TEST_F(ReadChain, CardTakenAwayGivesTheCodeOfWhereItWent) {
  struct Case {
    int commands;
    int32_t expected;
  } cases[] = {{0, -200006}, {2, -200014}, {4, -200014}};
  for (const Case& c : cases) {
    Load(Variant("city-card-protected.json",
                 ", \"faults\": {\"card_removed_after_commands\": " + std::to_string(c.commands) + "}"));
    std::string line;
    EXPECT_EQ(Read(&line), c.expected) << c.commands << " commands";
  }
}

// PSAM slots from the configuration: slot type 3 is the device's slot 2.
TEST_F(ReadChain, PsamFoundInTheConfiguredSlot) {
  std::string json = SampleText("social-security-card.json");
  json.replace(json.find("\"slot\": 0"), 9, "\"slot\": 2");
  scratch_.WriteLocal("slot2.json", json);
  Load((scratch_.path() / "slot2.json").string(), "psamid=1\nsipsamid=3\n");
  std::string line;
  EXPECT_EQ(Read(&line), 0);
  Load((scratch_.path() / "slot2.json").string(), "psamid=1\nsipsamid=2\n");
  EXPECT_EQ(Read(&line), -200025) << "slot type 2 is the device's empty slot 1";
}

TEST_F(ReadChain, QrThroughTheScannerAndThroughTheReader) {
  char text[500];
  Load(Sample("qr-scanner.json"));
  ASSERT_EQ(getQrInfo_(20, text), 0);
  EXPECT_STREQ(text, "https://pay.example.cn/qr?id=3100000087654321&门诊=1");
  Load(Sample("city-card-protected.json"));
  ASSERT_EQ(getQrInfo_(20, text), 0);
  EXPECT_STREQ(text, "CITYCARD:PAY:3100000012345678");
  Load(Sample("empty-field.json"));
  EXPECT_EQ(getQrInfo_(20, text), -200102) << "nothing shown to the reader";
}

// Recorded as built, not as one might wish (docs/integrators.md, notes for integrators).
// Whatever makes the city-card selection fail, a card that also carries the
// social-security application is read through that one: here the first
// exchange fails once, and the line is the social-security application's.
TEST_F(ReadChain, FailedFirstExchangeOnADualCardReadsTheSocialSecurityApplication) {
  Load(Variant("dual-application-card.json",
               R"(, "faults": {"failing_operations": [{"operation": "rf_transceive", "from_call": 1, "count": 1}]})"));
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, "310000D1560000050000000000555012|张伟|310115199211300318|00|1|S55501234|");
}

// The line is composed from the card's raw GBK bytes: a character whose second
// byte is 0x7C ("亅" is 81 7C) adds a "|" inside a field, so a line is split
// at "|" only on GBK character boundaries.
TEST_F(ReadChain, HolderNameWithTheByteOfTheSeparatorGivesMoreSeparators) {
  std::string json = SampleText("city-card-open.json");
  // The profile is UTF-8, the expected line GBK.
  json.replace(json.find(u8"李明"), std::string(u8"李明").size(), u8"李亅明");
  scratch_.WriteLocal("bar-in-name.json", json);
  Load((scratch_.path() / "bar-in-name.json").string());
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  EXPECT_EQ(line, "31000000000087654321|李亅明|310104197603150037|00|1|A10387265|");
  EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 7);
}

}  // namespace
