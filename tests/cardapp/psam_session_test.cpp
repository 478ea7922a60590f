// The PSAM key session over the scripted fake driver.
#include <array>
#include <functional>

#include "card_core_fixture.h"
#include "psam_session.h"

namespace cardtests {
namespace {

using cardapp::PsamExternalAuthenticate;

const std::string kR = "1122334455667788";
// The challenge padded with zeros to 16 bytes. It ends the BF DE command and is the whole data of
// 80 FA.
const std::string kX = kR + "0000000000000000";
// Three recognisable factors.
const std::string kFactor1 = "F1F1F1F1F1F1F1F1", kFactor2 = "F2F2F2F2F2F2F2F2", kFactor3 = "F3F3F3F3F3F3F3F3";
// The PSAM's answer to 80 FA, and its fold.
const std::string kC = "000102030405060708090A0B0C0D0E0F" "1011121314151617";
// The fold XORs bytes 0 to 7 of the answer with bytes 8 to 15. The last eight bytes of kC stay out
// of it: 00^08^10 would give 18.
const std::string kK = "0808080808080808";  // 00^08, 01^09, ... 07^0F

// Scripts card and PSAM answers separately, runs one session and compares the commands the fake
// recorded. The card sees a challenge request and then the external authentication; the PSAM work
// lies between them.
class PsamSession : public CardCoreFixture {
 protected:
  PsamSession() {
    // Three factors of eight bytes and a closing 00 make 25 bytes, so PsamFactors must hold at
    // least that many.
    const std::vector<uint8_t> factors = Hex(kFactor1 + kFactor2 + kFactor3 + "00");
    std::copy(factors.begin(), factors.end(), factors_.begin());
    // Marks the output, so that a test can tell whether the session wrote to it.
    out_.fill(0xEE);
  }

  // Card: the challenge; PSAM: two selections, BF DE, 80 FA with C.
  void ScriptGoodSession() {
    // The card's answer to the external authentication is left out. Tests that care about it queue
    // their own; the others still expect 0 from the fake's default reply.
    QueueCard(Ok(kR));
    QueuePsam(Ok());
    QueuePsam(Ok());
    QueuePsam(Ok());
    QueuePsam(Ok(kC));
  }

  int32_t Run(int32_t keyType) { return PsamExternalAuthenticate(keyType, kPsamSlot, factors_, out_); }
  cardapp::PsamFactors factors_ = {};
  std::array<uint8_t, 300> out_;
};

TEST_F(PsamSession, KeyType611SendsTheWholeSequence) {
  ScriptGoodSession();
  QueueCard(Ok());
  EXPECT_EQ(Run(611), 0);
  // The second command carries key 0A and length 0x10: eight bytes of folded key, then the eight
  // bytes of challenge.
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{"0084000008", "0082000A10" + kK + kR}));
  EXPECT_EQ(PsamCommandTexts(), (std::vector<std::string>{"00A4000002DDF2", "00A4000002DF01",
                                                          "BFDE670A28" + kFactor1 + kFactor2 + kFactor3 + kX,
                                                          "80FA000010" + kX}));
  // Five header bytes and 0x28 = 40 data bytes: three factors of eight and the 16 bytes of kX.
  EXPECT_EQ(PsamCommands()[2].size(), 45u);
  // The two command lists cannot show how card and PSAM calls interleave. This list can: the
  // challenge is fetched before the PSAM is powered up.
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Reader_ProCpuCommand", "Reader_SetCpuPara", "Reader_CpuReset",
                                                    "Reader_CpuApdu", "Reader_CpuApdu", "Reader_CpuApdu",
                                                    "Reader_CpuApdu", "Reader_ProCpuCommand"}));
  const FakeCall setPara = CallsOf("Reader_SetCpuPara")[0];
  EXPECT_EQ(std::vector<int32_t>(setPara.args, setPara.args + 4), (std::vector<int32_t>{kHandle, kPsamSlot, 0, 92}));
  EXPECT_EQ(CallsOf("Reader_CpuReset")[0].args[1], kPsamSlot);
  for (const FakeCall& c : CallsOf("Reader_CpuApdu")) EXPECT_EQ(c.args[1], kPsamSlot);
  // The answer is just the status word 9000, and the third byte still holds the fill.
  EXPECT_EQ(HexText(out_.data(), 3), "9000EE") << "out holds the card's whole answer";
}

TEST_F(PsamSession, RefusedKeyIsRetriedWithTheCardFactorAlone) {
  QueueCard(Ok(kR));
  QueuePsam(Ok());
  QueuePsam(Ok());
  // 27266 is 0x6A82 in the contact band: the PSAM refuses the first BF DE.
  Queue("Reader_CpuApdu", -327266);
  QueuePsam(Ok());
  QueuePsam(Ok(kC));
  EXPECT_EQ(Run(611), 0);
  const std::vector<std::string> psam = PsamCommandTexts();
  ASSERT_EQ(psam.size(), 5u);
  // One factor instead of three changes P1 from 0x67 to 0x27 and the length from 0x28 to 0x18,
  // that is 8 + 16 bytes. The key number 0A stays.
  EXPECT_EQ(psam[3], "BFDE270A18" + kFactor1 + kX);
  EXPECT_EQ(PsamCommands()[3].size(), 29u);
  EXPECT_EQ(psam[4], "80FA000010" + kX);
}

TEST_F(PsamSession, EveryKeyTypeOfTheTable) {
  // The PSAM's command header (CLA INS P1 key Lc), the factors that follow
  // it, and the card's key byte in its EXTERNAL AUTHENTICATE.
  struct Key {
    std::vector<int32_t> types;
    const char* psamHeader;
    int factors;
    const char* cardKey;
  };
  const std::vector<Key> table = {
      {{10}, "BFDE481120", 2, "05"},
      {{11}, "BFDE481020", 2, "06"},
      {{51, 61, 71}, "BFDE481220", 2, "04"},
      {{121}, "BFDE485020", 2, "07"},
      {{611, 711, 811}, "BFDE670A28", 3, "0A"},
      {{1051}, "BFDE484220", 2, "83"},
      {{1061}, "BFDE472520", 2, "86"},
      {{1071, 1091}, "BFDE484320", 2, "84"},
      {{1081}, "BFDE472420", 2, "85"},
      {{1101}, "BFDE484420", 2, "87"},
      {{1201}, "BFDE485020", 2, "89"},
      {{2051}, "BFDE472620", 2, "83"},
      {{2061}, "BFDE484520", 2, "84"},
      {{2071}, "BFDE484620", 2, "85"},
      {{2081}, "BFDE472720", 2, "86"},
      {{2091}, "BFDE472820", 2, "87"},
      {{3050}, "BFDE672C28", 3, "85"},
      {{3051}, "BFDE484720", 2, "86"},
      {{3061}, "BFDE472920", 2, "87"},
      {{3070}, "BFDE672B28", 3, "84"},
      {{3071}, "BFDE484820", 2, "88"},
      {{4051, 10051, 10061}, "BFDE484920", 2, "85"},
      {{4060}, "BFDE672D28", 3, "84"},
      {{4061}, "BFDE472A20", 2, "86"},
      {{4121, 4131, 4141, 4151, 4161}, "BFDE484F20", 2, "87"},
      {{4997}, "BFDE484A20", 2, "88"},
      {{4998}, "BFDE484020", 2, "83"},
      {{4999}, "BFDE484120", 2, "83"},
      {{6051}, "BFDE484E20", 2, "84"},
      {{10081}, "BFDE484F20", 2, "86"},
      {{12051, 12071}, "BFDE288218", 1, "84"},
      {{12061}, "BFDE288318", 1, "85"},
  };
  const std::string factors[] = {kFactor1, kFactor2, kFactor3};
  for (const Key& key : table) {
    for (int32_t type : key.types) {
      SCOPED_TRACE(type);
      ResetFake();
      ScriptGoodSession();
      EXPECT_EQ(Run(type), 0);
      std::string expected = key.psamHeader;
      for (int i = 0; i < key.factors; ++i) expected += factors[i];
      ASSERT_EQ(PsamCommandTexts().size(), 4u);
      EXPECT_EQ(PsamCommandTexts()[2], expected + kX);
      ASSERT_EQ(CardCommandTexts().size(), 2u);
      EXPECT_EQ(CardCommandTexts()[1], std::string("008200") + key.cardKey + "10" + kK + kR);
    }
  }
}

TEST_F(PsamSession, TwoFactorAndOneFactorExamples) {
  ScriptGoodSession();
  EXPECT_EQ(Run(10), 0);
  EXPECT_EQ(PsamCommandTexts()[2], "BFDE481120" + kFactor1 + kFactor2 + kX);
  EXPECT_EQ(PsamCommands()[2].size(), 37u);
  EXPECT_EQ(CardCommandTexts()[1].substr(0, 10), "0082000510");

  // One factor: the retry is the same command once more.
  for (int32_t type : {12051, 12061, 12071}) {
    SCOPED_TRACE(type);
    ResetFake();
    QueueCard(Ok(kR));
    QueuePsam(Ok());
    QueuePsam(Ok());
    Queue("Reader_CpuApdu", -327010);
    QueuePsam(Ok());
    QueuePsam(Ok(kC));
    EXPECT_EQ(Run(type), 0);
    const std::vector<std::string> psam = PsamCommandTexts();
    ASSERT_EQ(psam.size(), 5u);
    // 58 hex digits are 29 bytes: the five-byte header, one factor and kX.
    EXPECT_EQ(psam[2].size(), 58u);
    EXPECT_EQ(psam[2].substr(0, 6), "BFDE28");
    EXPECT_EQ(psam[2].substr(8, 2), "18");
    EXPECT_EQ(psam[3], psam[2]);
  }
}

TEST_F(PsamSession, FoldsThePsamAnswerOntoItselfAndSendsTheChallengeUnchanged) {
  QueueCard(Ok("A0A1A2A3A4A5A6A7"));
  QueuePsam(Ok());
  QueuePsam(Ok());
  QueuePsam(Ok());
  // kC folds to the same byte eight times and so could not reveal swapped positions. Here the
  // first four bytes are inverted (0F^FF = F0) and the last four stay as they are, which pins each
  // byte to its place.
  QueuePsam(Ok("0F1E2D3C4B5A6978" "FFFFFFFF00000000"));
  QueueCard(Ok());
  EXPECT_EQ(Run(611), 0);
  EXPECT_EQ(CardCommandTexts()[1], "0082000A10" "F0E1D2C34B5A6978" "A0A1A2A3A4A5A6A7");
}

TEST_F(PsamSession, OnlyTheFirstEightChallengeBytesAreUsed) {
  // A ten-byte challenge: 99AA must appear neither in the padding of kX nor in the card command.
  QueueCard(Ok(kR + "99AA"));
  QueuePsam(Ok());
  QueuePsam(Ok());
  QueuePsam(Ok());
  QueuePsam(Ok(kC));
  EXPECT_EQ(Run(611), 0);
  EXPECT_EQ(PsamCommandTexts()[3], "80FA000010" + kX);
  EXPECT_EQ(CardCommandTexts()[1], "0082000A10" + kK + kR);
}

TEST_F(PsamSession, UnknownKeyTypesSendNothing) {
  // Mostly near misses of real types: one above 611, its negative, and the values ten past 12071
  // and 4161.
  for (int32_t type : {612, 0, -611, 1, 12081, 4171}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Run(type), -200028);
  }
  // Not even the challenge was requested, so the key type is looked up before any driver call.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PsamSession, FailuresEndTheSessionWithTheirCode) {
  struct Failure {
    const char* name;
    std::function<void()> script;
    int32_t expected;
    // Counts the commands sent to the PSAM, including the one that failed.
    size_t psamCommands;
  };
  // Most driver codes come back unchanged, but a failed Reader_SetCpuPara becomes -200044, and an
  // answer that is too short becomes -200014.
  const std::vector<Failure> failures = {
      {"challenge", [this] { Queue("Reader_ProCpuCommand", -227270); }, -227270, 0},
      {"short challenge", [this] { QueueCard(Ok("11223344")); }, -200014, 0},
      {"power parameter", [this] { SetDefault("Reader_SetCpuPara", -5); }, -200044, 0},
      {"power-up", [this] { SetDefault("Reader_CpuReset", -200025); }, -200025, 0},
      {"select DDF2", [this] { Queue("Reader_CpuApdu", -327266); }, -327266, 1},
      {"select DF01",
       [this] {
         QueuePsam(Ok());
         Queue("Reader_CpuApdu", -200026);
       },
       -200026, 2},
      {"both BF DE",
       [this] {
         QueuePsam(Ok());
         QueuePsam(Ok());
         Queue("Reader_CpuApdu", -327010);
         // When both attempts are refused, the code of the second one is returned.
         Queue("Reader_CpuApdu", -327012);
       },
       -327012, 4},
      {"80 FA",
       [this] {
         for (int i = 0; i < 3; ++i) QueuePsam(Ok());
         Queue("Reader_CpuApdu", -326368);
       },
       -326368, 4},
      {"short 80 FA answer",
       [this] {
         for (int i = 0; i < 3; ++i) QueuePsam(Ok());
         // Fifteen bytes, one fewer than the fold needs.
         QueuePsam(Ok("000102030405060708090A0B0C0D0E"));
       },
       -200014, 4},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    // Must also drop the defaults set by an earlier case, or the power-parameter failure would
    // hide the power-up one.
    ResetFake();
    // The two challenge cases script the card's first answer themselves; a good challenge queued
    // ahead of it would be consumed first.
    if (std::string(f.name) != "challenge" && std::string(f.name) != "short challenge") QueueCard(Ok(kR));
    f.script();
    EXPECT_EQ(Run(611), f.expected);
    EXPECT_EQ(PsamCommands().size(), f.psamCommands);
    EXPECT_EQ(CardCommands().size(), 1u) << "no external authentication";
    EXPECT_EQ(out_[0], 0xEE);
  }
}

TEST_F(PsamSession, RefusedExternalAuthenticationLeavesOutUntouched) {
  ScriptGoodSession();
  // Queued behind the challenge for the same entry point, so it answers the external
  // authentication. 25344 is 0x6300.
  Queue("Reader_ProCpuCommand", -225344);
  EXPECT_EQ(Run(611), -225344);
  EXPECT_EQ(out_[0], 0xEE);
}

}  // namespace
}  // namespace cardtests
