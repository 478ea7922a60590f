// Reading the holder line end to end through the card library's export,
// over the scripted fake driver. Texts are compiled to GBK.
#include <cstring>
#include <functional>

#include "card_scripts.h"

namespace cardtests {
namespace {

const std::string kSelectCity = "00A4040009A0000000038698070100";
// The length byte 0F covers both parts, 7 + 8 = 15 bytes, and leaves out the closing 00. In
// kSelectCity, 09 likewise stops before the last byte.
const std::string kSelectSocial = "00A404000F" "7378312E73682E" "C9E7BBE1B1A3D5CF" "00";

// Gives each test a loaded library and an output buffer filled with a marker byte, so a test can
// tell both what was written and where writing stopped.
class HolderRead : public CardReadFixture {
 protected:
  // Slots 1 and 2 are the defaults that the PSAM slot checks rely on. If loading fails, its fatal
  // failure keeps the test body from running.
  void SetUp() override {
    LoadWithSlots();
    std::memset(info_, 0xEE, sizeof info_);
  }
  int32_t Read() { return ReadCardInfo(info_); }
  // The cast matters where char is signed: 0xEE would otherwise read as a negative number and
  // never equal the marker.
  bool InfoUntouched() const {
    for (char c : info_)
      if (static_cast<uint8_t>(c) != 0xEE) return false;
    return true;
  }
  // Halting the card must come directly before closing the reader, and nothing may follow. The
  // size check comes first because size() - 2 would wrap around on a shorter log.
  void ExpectSessionClosed() {
    const std::vector<std::string> names = EntryNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Reader_ProHalt");
    EXPECT_EQ(names.back(), "Reader_Exit");
  }
  // Far larger than the longest line of 118 characters, which leaves marker bytes behind it to
  // check.
  char info_[500];
};

// Follows the shortest successful read: one activation, one selection and two file reads, with no
// PSAM entry in the log.
TEST_F(HolderRead, OpenCityCardReadsBothFilesWithoutThePsam) {
  Play(CityCardScript("8698"));
  EXPECT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kCityCardLine.c_str());
  // Index size() holds the terminating zero, so size() + 1 is the first byte that must keep its
  // marker.
  EXPECT_EQ(static_cast<uint8_t>(info_[kCityCardLine.size() + 1]), 0xEE) << "nothing written after the line";
  // The last byte of each read command is the expected data length: 1E is 30 bytes of file 0015
  // and 41 is 65 bytes of file 0016.
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{kSelectCity, "00B095001E", "00B0960041"}));
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Reader_Init", "Reader_Reset", "Reader_SearchCard",
                                                    "Reader_ProReset", "Reader_ProCpuCommand", "Reader_ProCpuCommand",
                                                    "Reader_ProCpuCommand", "Reader_ProHalt", "Reader_Exit"}));
}

// The 75 90 prefix makes the library prove itself to the card before it reads the holder file. The
// card's challenge goes to the PSAM, and the PSAM's cryptogram goes back to the card.
TEST_F(HolderRead, ProtectedCityCardAuthenticatesWithTheCityPsamFirst) {
  Play(CityCardScript("7590"));
  EXPECT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kCityCardLine.c_str());
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{kSelectCity, "00B095001E", "0084000008",
                                                          "0082000108" + kCityCryptogram, "00B0960041"}));
  // The second command carries 10 hex = 16 bytes: the 8 card number bytes and then the 2 bytes 12
  // 34, both taken from the issuer file, and 6 fixed bytes. It therefore cannot be sent before
  // that file is read.
  EXPECT_EQ(PsamCommandTexts(),
            (std::vector<std::string>{"00A40000021001", "801A450110" "0102030405060708" "1234" "FF0000000000",
                                      "80FA000008" + kCityChallenge}));
  // The PSAM is powered up only after the issuer file shows it is needed. The card's challenge is
  // fetched once the PSAM's cipher is initialised, which places a card command between two PSAM
  // commands.
  EXPECT_EQ(EntryNames(),
            (std::vector<std::string>{"Reader_Init", "Reader_Reset", "Reader_SearchCard", "Reader_ProReset",
                                      "Reader_ProCpuCommand", "Reader_ProCpuCommand", "Reader_SetCpuPara",
                                      "Reader_CpuReset", "Reader_CpuApdu", "Reader_CpuApdu", "Reader_ProCpuCommand",
                                      "Reader_CpuApdu", "Reader_ProCpuCommand", "Reader_ProCpuCommand",
                                      "Reader_ProHalt", "Reader_Exit"}));
  // The power parameters must be set for the same slot that is then reset and addressed. The first
  // argument, 7, is the fake's session handle.
  const FakeCall setPara = CallsOf("Reader_SetCpuPara").at(0);
  EXPECT_EQ(std::vector<int32_t>(setPara.args, setPara.args + 4), (std::vector<int32_t>{7, kCityPsamSlot, 0, 20}));
  EXPECT_EQ(CallsOf("Reader_CpuReset").at(0).args[1], kCityPsamSlot);
  for (const FakeCall& c : CallsOf("Reader_CpuApdu")) EXPECT_EQ(c.args[1], kCityPsamSlot);
}

// Covers the fallback from the city application, the second activation, the retry of the PSAM key
// and the order of record reads. The card and contact records are read before authentication, the
// identity, name and sex records after it.
TEST_F(HolderRead, SocialSecurityCardReadsItsRecordsAroundThePsamSession) {
  CardScript script = SocialSecurityScript();
  // The PSAM refuses the key with all three factors and accepts the card factor alone.
  script.psam.insert(script.psam.begin() + kPrepareKey, Fail(-327266));
  Play(script);
  EXPECT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kSocialSecurityLine.c_str());

  // Sixteen hex digits are the last 8 bytes of the answer to reset, here A1 to A8.
  const std::string factor1 = kSocialAnswerToReset.substr(kSocialAnswerToReset.size() - 16);
  // The other two factors come from the start of the card record, 12 34 56...: its first four
  // digits with "00sx" and its first two digits with "0000sh". Each factor is 8 bytes.
  const std::string factors = factor1 + "3132333430307378" "3132303030307368";  // "123400sx" "120000sh"
  // The 8-byte challenge is filled with zeros to 16 bytes. This block ends both key commands and
  // is also the whole input of the cipher command.
  const std::string x = kSocialChallenge + "0000000000000000";
  // Equals the two halves of kSocialPsamAnswer combined by exclusive or: 00^08, 01^09 and so on to
  // 07^0F each give 08.
  const std::string k = "0808080808080808";
  // Each record read asks for the value plus two bytes of tag and length: 12 hex = 16 + 2 for the
  // card record, 0B = 9 + 2, 14 = 18 + 2, 20 = 30 + 2, 16 = 20 + 2 and 03 = 1 + 2. The
  // authentication data is k followed by the challenge, 16 bytes.
  EXPECT_EQ(CardCommandTexts(),
            (std::vector<std::string>{kSelectCity, kSelectSocial, "00B2012812", "00B207280B", "0084000008",
                                      "0082000A10" + k + kSocialChallenge, "00B2083014", "00B2093020", "00B24E3016",
                                      "00B20A3003"}));
  // The length byte shows which key form was sent: 28 hex = 40 is three factors plus the 16-byte
  // block, 18 hex = 24 is one factor plus the block. The retry must repeat the same block.
  EXPECT_EQ(PsamCommandTexts(),
            (std::vector<std::string>{"00A4000002DDF2", "00A4000002DF01", "BFDE670A28" + factors + x,
                                      "BFDE270A18" + factor1 + x, "80FA000010" + x}));
  // The second reset, search and answer to reset stand between the two selections, so the other
  // application is tried on a newly activated card. The PSAM session runs in one piece after the
  // challenge, and its result goes to the card next.
  EXPECT_EQ(EntryNames(),
            (std::vector<std::string>{
                "Reader_Init", "Reader_Reset", "Reader_SearchCard", "Reader_ProReset", "Reader_ProCpuCommand",
                "Reader_Reset", "Reader_SearchCard", "Reader_ProReset", "Reader_ProCpuCommand", "Reader_ProCpuCommand",
                "Reader_ProCpuCommand", "Reader_ProCpuCommand", "Reader_SetCpuPara", "Reader_CpuReset",
                "Reader_CpuApdu", "Reader_CpuApdu", "Reader_CpuApdu", "Reader_CpuApdu", "Reader_CpuApdu",
                "Reader_ProCpuCommand", "Reader_ProCpuCommand", "Reader_ProCpuCommand", "Reader_ProCpuCommand",
                "Reader_ProCpuCommand", "Reader_ProHalt", "Reader_Exit"}));
  // Index 1 picks the call of the second activation, made after the city selection was refused.
  const FakeCall search = CallsOf("Reader_SearchCard").at(1);
  EXPECT_EQ(search.args[1], 1);
  EXPECT_EQ(CallsOf("Reader_Reset").at(1).args[1], 10);
  const FakeCall setPara = CallsOf("Reader_SetCpuPara").at(0);
  // The last parameter is 92 here and 20 for the city PSAM, so the two slots are not
  // interchangeable.
  EXPECT_EQ(std::vector<int32_t>(setPara.args, setPara.args + 4), (std::vector<int32_t>{7, kSocialPsamSlot, 0, 92}));
  for (const FakeCall& c : CallsOf("Reader_CpuApdu")) EXPECT_EQ(c.args[1], kSocialPsamSlot);
}

// Hex digits A to F must not turn into letters. A is 10, so it becomes 30 + 0A = 3A hex, the
// character after '9'.
TEST_F(HolderRead, FactorDigitsAboveNineContinueAfterTheDigitNine) {
  CardScript script = SocialSecurityScript();
  // The first two bytes, AB CD, supply all the digits that enter the factors.
  script.card[kCardRecord] = Good(RecordAnswer(0x01, Hex("ABCD0000000000000000000000000000")));
  Play(script);
  EXPECT_EQ(Read(), 0);
  // d(x) = 0x30 + x: A B C D give ':' ';' '<' '='.
  EXPECT_EQ(PsamCommandTexts().at(kPrepareKey).substr(10 + 16, 32), "3A3B3C3D30307378" "3A3B303030307368");
}

static_assert(sizeof("张三") == 5, "this test itself is compiled to GBK: two characters, four bytes");

TEST_F(HolderRead, TwoCharacterNameFollowedByBlanksGivesFourBytes) {
  CardScript script = SocialSecurityScript();
  script.card[kNameRecord] = Good(RecordAnswer(0x09, Padded("张三", 30)));
  Play(script);
  ASSERT_EQ(Read(), 0);
  const std::string line = info_;
  EXPECT_EQ(line.substr(33, 5), "张三|");
}

// The name record and its continuation form one field, so a zero byte in the first part also hides
// the second.
TEST_F(HolderRead, FieldsAreTrimmedAndEndAtAZeroByte) {
  CardScript script = SocialSecurityScript();
  // 4 + 1 + 25 = 30 bytes, the full record. The leading blanks are trimmed and everything from the
  // zero on is dropped, which leaves "AB".
  script.card[kNameRecord] = Good(RecordAnswer(0x09, Join({Padded("  AB", 4), Hex("00"), Padded("CD", 25)})));
  script.card[kNameContinuationRecord] = Good(RecordAnswer(0x4E, Padded("EF", 20)));
  // Only the outer blanks go; the one between 1 and 2 stays.
  script.card[kIdentityRecord] = Good(RecordAnswer(0x08, Padded(" 1 2 ", 18)));
  script.card[kContactRecord] = Good(RecordAnswer(0x07, Padded("", 9)));
  Play(script);
  ASSERT_EQ(Read(), 0);
  EXPECT_STREQ(info_, "1234567890ABCDEF1122334455667788|AB|1 2|00|2||") << "the line ends with | after an empty field";
}

// Fills every field to its width: 32 + 50 + 18 + 2 + 1 + 9 = 112 characters, and six separators
// make 118.
TEST_F(HolderRead, LongestLineIs118CharactersAndNothingMoreIsWritten) {
  CardScript script = SocialSecurityScript();
  // Fifteen two-byte characters fill the 30 bytes exactly, so there is no blank to trim before the
  // continuation.
  script.card[kNameRecord] = Good(RecordAnswer(0x09, Padded("中华人民共和国中华人民共和国中", 30)));
  script.card[kNameContinuationRecord] = Good(RecordAnswer(0x4E, Padded("ABCDEFGHIJKLMNOPQRST", 20)));
  Play(script);
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(std::strlen(info_), 118u);
  // Index 118 holds the terminating zero, so the check starts one further.
  for (size_t i = 119; i < sizeof info_; ++i) ASSERT_EQ(static_cast<uint8_t>(info_[i]), 0xEE) << i;
}

// One accepted selection settles the card type. An open card then needs no PSAM, so its slot is
// not even powered.
TEST_F(HolderRead, ACardWithTheCityApplicationNeverSelectsTheOther) {
  Play(CityCardScript());
  ASSERT_EQ(Read(), 0);
  for (const std::string& c : CardCommandTexts()) EXPECT_NE(c, kSelectSocial);
  EXPECT_TRUE(CallsOf("Reader_SetCpuPara").empty());
  EXPECT_TRUE(PsamCommands().empty());
}

// Both reads use the same loaded library, so anything it keeps between reads would show in the
// second, shorter line.
TEST_F(HolderRead, ALaterCardShowsNothingOfAnEarlierOne) {
  CardScript longNames = SocialSecurityScript();
  longNames.card[kNameContinuationRecord] = Good(RecordAnswer(0x4E, Padded("ZZZZZZZZZZZZZZZZZZZZ", 20)));
  Play(longNames);
  ASSERT_EQ(Read(), 0);
  // Removes leftover answers and the first read's calls without unloading the library, whose own
  // state is what is being tested.
  ResetFake();
  std::memset(info_, 0xEE, sizeof info_);
  Play(CityCardScript());
  ASSERT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kCityCardLine.c_str());

}

// A card that answers a read with fewer bytes than the field's fixed length
// still gives the field at that length: what it did not send reads as zero
// bytes, never as its status word or a byte of an earlier card's answers.
TEST_F(HolderRead, ShortAnswersGiveZeroFilledFieldsAndNothingOfAnEarlierCard) {
  // The long continuation leaves Z bytes where the next card's short answer sends nothing, so a
  // stale byte would be visible.
  CardScript fullSocial = SocialSecurityScript();
  fullSocial.card[kNameContinuationRecord] = Good(RecordAnswer(0x4E, Padded("ZZZZZZZZZZZZZZZZZZZZ", 20)));
  CardScript shortSocial = SocialSecurityScript();
  shortSocial.card[kContactRecord] = Good(RecordAnswer(0x07, Padded("A8765", 5)));
  // One byte in place of 20; the remaining 19 must read as zeros and end the name after the Y.
  shortSocial.card[kNameContinuationRecord] = Good(RecordAnswer(0x4E, Padded("Y", 1)));
  // A record with length 0: the sex field comes out empty, and the status word behind the length
  // must not be taken for its value.
  shortSocial.card[kSexRecord] = Good(RecordAnswer(0x0A, {}));
  // File 0016 stops after 2 + 20 + 18 = 40 of its 65 bytes. The missing one-byte field after the
  // identity number still prints as 00, while sex and contact become empty.
  CardScript shortCity = CityCardScript("8698");
  // File 0016 ends after the first 18 characters of the identity number.
  shortCity.card[kHolderFileOfOpenCard] =
      Good(Join({Hex("0000"), Padded("张三", 20), Padded("110101199001011234", 18), Hex("9000")}));
  // The name record is 6 + 24 = 30 bytes, so the inner blanks stay in front of the Y once the
  // continuation follows.
  const std::string socialName = "王小明" + std::string(24, ' ') + "Y";

  struct Step {
    const CardScript* script;
    std::string line;
  };
  // Each short card comes directly after a full one, since only then are there old bytes that
  // could leak into its line.
  const Step steps[] = {
      {&fullSocial, "1234567890ABCDEF1122334455667788|王小明" + std::string(24, ' ') + "ZZZZZZZZZZZZZZZZZZZZ" +
                        "|31010119800101123X|00|2|A87654321|"},
      {&shortSocial, "1234567890ABCDEF1122334455667788|" + socialName + "|31010119800101123X|00||A8765|"},
      {&fullSocial, ""},
      {&shortCity, "12340102030405060708|张三|110101199001011234|00|||"},
  };
  for (const Step& step : steps) {
    ResetFake();
    std::memset(info_, 0xEE, sizeof info_);
    Play(*step.script);
    ASSERT_EQ(Read(), 0);
    // An empty line marks a read that only leaves old data behind; its return code is still
    // checked.
    if (!step.line.empty()) {
      EXPECT_EQ(std::string(info_), step.line);
    }
  }
}

// The close result does not replace the read result. The failed close also leaves the session
// marked open, and the second read shows that.
TEST_F(HolderRead, AFailedCloseAfterAGoodReadStillGivesTheLineAndZero) {
  SetDefault("Reader_Exit", -200002);
  Play(CityCardScript());
  EXPECT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kCityCardLine.c_str());
  EXPECT_EQ(CallsOf("Reader_Exit").size(), 1u);

  // Clears the log, so that finding no Reader_Init below speaks for the second read alone.
  ResetFake();
  Play(CityCardScript());
  EXPECT_EQ(Read(), 0);
  EXPECT_TRUE(CallsOf("Reader_Init").empty()) << "the session left open is used again";
}

// The driver counts a reader handle of 0 as an open reader; the library opens
// a session only for a handle above 0. Such a read goes ahead on handle 0 and
// leaves the reader open: nothing halts or closes it, and the next read opens
// it again.
TEST_F(HolderRead, AReaderOpenedAsHandleZeroIsReadButNeverClosed) {
  // Makes the open succeed with handle 0 rather than the usual 7.
  SetDefault("Reader_Init", 0);
  Play(CityCardScript());
  EXPECT_EQ(Read(), 0);
  EXPECT_STREQ(info_, kCityCardLine.c_str());
  for (const FakeCall& c : Calls()) {
    // Reader_Init is left out because the handle is its result; every later call must carry the 0.
    if (std::string(c.entry) != "Reader_Init") {
      EXPECT_EQ(c.args[0], 0) << c.entry;
    }
  }
  EXPECT_TRUE(CallsOf("Reader_ProHalt").empty());
  EXPECT_TRUE(CallsOf("Reader_Exit").empty());

  ResetFake();
  // Set again after the reset, so the second open gives handle 0 whether or not the default
  // survived.
  SetDefault("Reader_Init", 0);
  Play(CityCardScript());
  EXPECT_EQ(Read(), 0);
  // Opening again shows that no session was remembered, unlike the case of the failed close.
  EXPECT_EQ(CallsOf("Reader_Init").size(), 1u);
}

// ---- Failures: the code, no line, and the session closed ----------------------

struct ReadFailure {
  // Becomes part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Called when the test runs, so each case changes a script of its own.
  std::function<CardScript()> script;
  // The code the export must return, which is not always the code the driver gave.
  int32_t expected;
};

// The change must use steps that exist for the prefix: with "8698" the card list has three answers
// and ends at kHolderFileOfOpenCard, so the authentication steps are valid only with "7590".
CardScript City(const std::string& prefix, std::function<void(CardScript&)> change) {
  CardScript s = CityCardScript(prefix);
  change(s);
  return s;
}
CardScript Social(std::function<void(CardScript&)> change) {
  CardScript s = SocialSecurityScript();
  change(s);
  return s;
}

// One case for each step that can stop a read. Most driver codes pass through unchanged, but some
// are replaced: -1 from the second reset becomes -200043, a failed or too short answer to reset
// becomes -200013, and -1 from the social PSAM's power parameter becomes -200044, while the city
// path passes -9 on. Bad lengths count as failures too: a 7-byte cryptogram and a record answer
// claiming 4000 bytes both give -200014.
std::vector<ReadFailure> Failures() {
  return {
      // City card.
      {"IssuerFileRefused", [] { return City("8698", [](CardScript& s) { s.card[kIssuerFile] = Fail(-227266); }); },
       -227266},
      {"UnknownIssuerPrefix", [] { return CityCardScript("1234"); }, -200099},
      {"HolderFileRefused",
       [] { return City("8698", [](CardScript& s) { s.card[kHolderFileOfOpenCard] = Fail(-227392); }); }, -227392},
      {"CityPowerParameter", [] { return City("7590", [](CardScript& s) { s.setCpuPara = {Fail(-9)}; }); }, -9},
      {"CityPsamPowerUp", [] { return City("7590", [](CardScript& s) { s.cpuReset = {Fail(-200025)}; }); }, -200025},
      {"CityPsamSelect", [] { return City("7590", [](CardScript& s) { s.psam[kPsamSelect] = Fail(-327266); }); },
       -327266},
      {"CityCipherInit", [] { return City("7590", [](CardScript& s) { s.psam[kCipherInit] = Fail(-326985); }); },
       -326985},
      {"CityChallenge", [] { return City("7590", [](CardScript& s) { s.card[kChallenge] = Fail(-200014); }); },
       -200014},
      {"CityCipher", [] { return City("7590", [](CardScript& s) { s.psam[kCipher] = Fail(-200026); }); }, -200026},
      {"CityCipherShort", [] { return City("7590", [](CardScript& s) { s.psam[kCipher] = Good(Ok("E1E2E3E4E5E6E7")); }); },
       -200014},
      {"CityExternalAuthenticateRefused",
       [] { return City("7590", [](CardScript& s) { s.card[kExternalAuthenticate] = Fail(-225344); }); }, -225344},
      // Social-security card.
      {"SecondRfReset", [] { return Social([](CardScript& s) { s.reset[1] = Fail(-1); }); }, -200043},
      {"SecondSearch", [] { return Social([](CardScript& s) { s.search[1] = Fail(-200006); }); }, -200006},
      {"SecondAnswerToReset", [] { return Social([](CardScript& s) { s.proReset[1] = Fail(-3); }); }, -200013},
      {"AnswerToResetOfSevenBytes",
       [] { return Social([](CardScript& s) { s.proReset[1] = Good(Hex("3B6C0000A1A2A3")); }); }, -200013},
      {"EmptyAnswerToReset", [] { return Social([](CardScript& s) { s.proReset[1] = Good({}); }); }, -200013},
      {"NeitherApplication", [] { return Social([](CardScript& s) { s.card[kSocialSelect] = Fail(-227266); }); },
       -227266},
      {"CardRecordRefused", [] { return Social([](CardScript& s) { s.card[kCardRecord] = Fail(-227267); }); },
       -227267},
      {"ContactRecordRefused", [] { return Social([](CardScript& s) { s.card[kContactRecord] = Fail(-227267); }); },
       -227267},
      {"PsamSessionPowerParameter", [] { return Social([](CardScript& s) { s.setCpuPara = {Fail(-1)}; }); },
       -200044},
      {"PsamSessionSecondKeyTry",
       [] {
         return Social([](CardScript& s) {
           // The three-factor try is refused here and the one-factor retry by the answer inserted
           // behind it. The two codes differ, so the expected -326986 proves that the retry's code
           // is returned.
           s.psam[kPrepareKey] = Fail(-327266);
           s.psam.insert(s.psam.begin() + kSocialCipher, Fail(-326986));
         });
       },
       -326986},
      {"SocialExternalAuthenticateRefused",
       [] { return Social([](CardScript& s) { s.card[kSocialExternalAuthenticate] = Fail(-225344); }); }, -225344},
      {"IdentityRecordRefused", [] { return Social([](CardScript& s) { s.card[kIdentityRecord] = Fail(-227267); }); },
       -227267},
      {"NameRecordRefused", [] { return Social([](CardScript& s) { s.card[kNameRecord] = Fail(-227267); }); },
       -227267},
      {"NameContinuationRefused",
       [] { return Social([](CardScript& s) { s.card[kNameContinuationRecord] = Fail(-227267); }); }, -227267},
      {"SexRecordRefused", [] { return Social([](CardScript& s) { s.card[kSexRecord] = Fail(-227267); }); }, -227267},
      {"RecordAnswerLengthBeyondTheArea",
       [] { return Social([](CardScript& s) { s.card[kIdentityRecord].result = 4000; }); }, -200014},
  };
}

// Test names carry the case's name; what CTest shows beside it is the code.
void PrintTo(const ReadFailure& f, std::ostream* os) { *os << "result " << f.expected; }

// HolderRead is already a test fixture, so the parameter comes from the interface class rather
// than from a second fixture base.
class HolderReadFailure : public HolderRead, public ::testing::WithParamInterface<ReadFailure> {};

// These three checks hold for every case, wherever the read stopped: the code comes back, the
// buffer keeps all its marker bytes, and the card is halted and the reader closed.
TEST_P(HolderReadFailure, ReturnsItsCodeWritesNothingAndClosesTheSession) {
  Play(GetParam().script());
  EXPECT_EQ(Read(), GetParam().expected);
  EXPECT_TRUE(InfoUntouched());
  ExpectSessionClosed();
}

// Names each instance after its case, so a failing step can be found by name rather than by index.
INSTANTIATE_TEST_SUITE_P(Steps, HolderReadFailure, ::testing::ValuesIn(Failures()),
                         [](const ::testing::TestParamInfo<ReadFailure>& info) { return std::string(info.param.name); });

// 86 99 differs from the open prefix in its second byte only, so both bytes have to be compared.
TEST_F(HolderRead, UnknownIssuerPrefixDoesNotReadTheHolderFile) {
  Play(CityCardScript("8699"));
  EXPECT_EQ(Read(), -200099);
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{kSelectCity, "00B095001E"}));
}

// The authentication command must be the last one sent. Its first four bytes are enough to tell it
// from the holder file read.
TEST_F(HolderRead, RefusedExternalAuthenticationStopsBeforeTheHolderFile) {
  Play(City("7590", [](CardScript& s) { s.card[kExternalAuthenticate] = Fail(-225344); }));
  EXPECT_EQ(Read(), -225344);
  EXPECT_EQ(CardCommandTexts().back().substr(0, 8), "00820001");
}

}  // namespace
}  // namespace cardtests
