// The PSAM-assisted external authentications, byte for byte as a terminal
// sends them: the city-card exchange (80 1A 45 01, 80 FA of the challenge,
// 00 82 00 01) and the social-security key session (BF DE 67 0A with three
// factors, 80 FA of R and eight zeros, the 16-to-8 fold, 00 82 00 0A with K
// and R). The unaltered sequences authenticate and open the protected data;
// every single alteration is refused with 63 00.
#include <gtest/gtest.h>

#include <string>

#include "block_cipher.h"
#include "sim_helpers.h"

namespace {

using simtest::Answer;
using simtest::Bytes;
using simtest::Concat;
using simtest::Hex;

const Bytes kSelectCity = Hex("00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00");
const Bytes kSelectSocial = Hex("00 A4 04 00 0F 73 78 31 2E 73 68 2E C9 E7 BB E1 B1 A3 D5 CF 00");

Bytes Slice(const Bytes& b, size_t from, size_t count) { return Bytes(b.begin() + from, b.begin() + from + count); }

// What may be altered in an exchange.
enum class Change {
  None,
  FirstFactor,
  SecondFactor,
  ThirdFactor,
  Challenge,      // the PSAM enciphers another challenge
  ChallengeEcho,  // the card gets back another R than it issued
  NoFold,         // C0..C7 sent instead of the fold
  PsamKey,        // another key of the PSAM (one that exists)
  CardKey,        // another key of the card (one that exists)
};

const char* NameOf(Change c) {
  switch (c) {
    case Change::None: return "None";
    case Change::FirstFactor: return "FirstFactor";
    case Change::SecondFactor: return "SecondFactor";
    case Change::ThirdFactor: return "ThirdFactor";
    case Change::Challenge: return "Challenge";
    case Change::ChallengeEcho: return "ChallengeEcho";
    case Change::NoFold: return "NoFold";
    case Change::PsamKey: return "PsamKey";
    case Change::CardKey: return "CardKey";
  }
  return "?";
}
// Readable test names and messages instead of the enum's bytes.
void PrintTo(Change c, std::ostream* os) { *os << NameOf(c); }
std::string ChangeName(const ::testing::TestParamInfo<Change>& info) { return NameOf(info.param); }

void Flip(Bytes& bytes, size_t at) { bytes[at] ^= 0x01; }

struct Outcome {
  uint16_t authentication = 0;
  uint16_t protectedRead = 0;
};

// The city-card path: file 0015 gives the factors, the PSAM in slot 0
// enciphers the card's challenge under the key it derives from them.
Outcome CityAuthentication(simtest::Terminal& t, Change change) {
  EXPECT_EQ(t.Card(kSelectCity).sw, 0x9000);
  Answer issuer = t.Card(Hex("00 B0 95 00 1E"));
  EXPECT_EQ(issuer.sw, 0x9000);
  EXPECT_EQ(Slice(issuer.data, 0, 2), Hex("75 90"));
  Bytes factors = Concat({Slice(issuer.data, 12, 8), Slice(issuer.data, 2, 2), Hex("FF 00 00 00 00 00")});
  if (change == Change::FirstFactor) Flip(factors, 7);
  if (change == Change::SecondFactor) Flip(factors, 9);

  t.PowerPsam(0);
  EXPECT_EQ(t.Psam(0, Hex("00 A4 00 00 02 10 01")).sw, 0x9000);
  Bytes prepare = Concat({Hex(change == Change::PsamKey ? "80 1A 45 02 10" : "80 1A 45 01 10"), factors});
  EXPECT_EQ(t.Psam(0, prepare).sw, 0x9000);
  Answer challenge = t.Card(Hex("00 84 00 00 08"));
  EXPECT_EQ(challenge.sw, 0x9000);
  Bytes r = challenge.data;
  if (change == Change::Challenge) Flip(r, 0);
  Answer cryptogram = t.Psam(0, Concat({Hex("80 FA 00 00 08"), r}));
  EXPECT_EQ(cryptogram.sw, 0x9000);
  EXPECT_EQ(cryptogram.data.size(), 8u);
  Bytes authenticate =
      Concat({Hex(change == Change::CardKey ? "00 82 00 02 08" : "00 82 00 01 08"), Slice(cryptogram.data, 0, 8)});
  Outcome o;
  o.authentication = t.Card(authenticate).sw;
  o.protectedRead = t.Card(Hex("00 B0 96 00 41")).sw;
  return o;
}

uint8_t Digit(uint8_t nibble) { return static_cast<uint8_t>(0x30 + nibble); }

// The social-security path: the factors come from the answer to reset and
// record 01 of EF05; key type 611 is BF DE 67 0A with three factors.
Outcome SocialSecurityAuthentication(simtest::Terminal& t, Change change, uint8_t factorCount = 3,
                                     bool fallBackToOneFactor = false) {
  EXPECT_EQ(t.Card(kSelectSocial).sw, 0x9000);
  Answer record = t.Card(Hex("00 B2 01 28 12"));
  EXPECT_EQ(record.sw, 0x9000);
  uint8_t b0 = record.data[2];
  uint8_t b1 = record.data[3];
  Bytes factors = Concat({Slice(t.atr(), t.atr().size() - 8, 8),
                          Bytes{Digit(b0 >> 4), Digit(b0 & 15), Digit(b1 >> 4), Digit(b1 & 15), '0', '0', 's', 'x'},
                          Bytes{Digit(b0 >> 4), Digit(b0 & 15), '0', '0', '0', '0', 's', 'h'}});
  if (change == Change::FirstFactor) Flip(factors, 3);
  if (change == Change::SecondFactor) Flip(factors, 10);
  if (change == Change::ThirdFactor) Flip(factors, 20);

  Answer challenge = t.Card(Hex("00 84 00 00 08"));
  EXPECT_EQ(challenge.sw, 0x9000);
  Bytes r = challenge.data;
  Bytes x = Concat({r, Bytes(8, 0)});
  if (change == Change::Challenge) Flip(x, 5);

  t.PowerPsam(0);
  EXPECT_EQ(t.Psam(0, Hex("00 A4 00 00 02 DD F2")).sw, 0x9000);
  EXPECT_EQ(t.Psam(0, Hex("00 A4 00 00 02 DF 01")).sw, 0x9000);
  uint8_t keyByte = change == Change::PsamKey ? 0x2C : 0x0A;
  Bytes prepare = Concat({Bytes{0xBF, 0xDE, static_cast<uint8_t>(factorCount * 32 | 7), keyByte,
                                static_cast<uint8_t>((factorCount + 2) * 8)},
                          Slice(factors, 0, factorCount * 8u), x});
  uint16_t prepared = t.Psam(0, prepare).sw;
  if (fallBackToOneFactor && prepared != 0x9000) {
    prepared = t.Psam(0, Concat({Bytes{0xBF, 0xDE, 0x27, keyByte, 0x18}, Slice(factors, 0, 8), x})).sw;
  }
  EXPECT_EQ(prepared, 0x9000);
  Answer c = t.Psam(0, Concat({Hex("80 FA 00 00 10"), x}));
  EXPECT_EQ(c.sw, 0x9000);
  EXPECT_EQ(c.data.size(), 16u);
  cardsim::Block8 folded = cardsim::Fold(c.data.data());
  Bytes k = change == Change::NoFold ? Slice(c.data, 0, 8) : Bytes(folded.begin(), folded.end());
  Bytes echo = r;
  if (change == Change::ChallengeEcho) Flip(echo, 7);
  Bytes authenticate = Concat({Hex(change == Change::CardKey ? "00 82 00 85 10" : "00 82 00 0A 10"), k, echo});
  Outcome o;
  o.authentication = t.Card(authenticate).sw;
  o.protectedRead = t.Card(Hex("00 B2 08 30 14")).sw;
  return o;
}

TEST(CryptoRoundTrip, CityCardExchangeAuthenticatesAndOpensTheHolderFile) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  Outcome o = CityAuthentication(t, Change::None);
  EXPECT_EQ(o.authentication, 0x9000);
  EXPECT_EQ(o.protectedRead, 0x9000);
}

TEST(CryptoRoundTrip, SocialSecurityKeySessionAuthenticatesAndOpensTheHolderRecords) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  Outcome o = SocialSecurityAuthentication(t, Change::None);
  EXPECT_EQ(o.authentication, 0x9000);
  EXPECT_EQ(o.protectedRead, 0x9000);
}

class CityAlteration : public ::testing::TestWithParam<Change> {};

TEST_P(CityAlteration, IsRefusedWith6300AndTheFileStaysClosed) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  Outcome o = CityAuthentication(t, GetParam());
  EXPECT_EQ(o.authentication, 0x6300);
  EXPECT_EQ(o.protectedRead, 0x6982);
}
INSTANTIATE_TEST_SUITE_P(Crypto, CityAlteration,
                         ::testing::Values(Change::FirstFactor, Change::SecondFactor, Change::Challenge,
                                           Change::PsamKey, Change::CardKey),
                         ChangeName);

class SocialSecurityAlteration : public ::testing::TestWithParam<Change> {};

TEST_P(SocialSecurityAlteration, IsRefusedWith6300AndTheRecordsStayClosed) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  Outcome o = SocialSecurityAuthentication(t, GetParam());
  EXPECT_EQ(o.authentication, 0x6300);
  EXPECT_EQ(o.protectedRead, 0x6982);
}
INSTANTIATE_TEST_SUITE_P(Crypto, SocialSecurityAlteration,
                         ::testing::Values(Change::FirstFactor, Change::SecondFactor, Change::ThirdFactor,
                                           Change::Challenge, Change::ChallengeEcho, Change::NoFold, Change::PsamKey,
                                           Change::CardKey),
                         ChangeName);

std::string WithPsamOfAnotherIssuer() {
  std::string json = simtest::kTwoApplicationProfile;
  json.replace(json.find("\"slot\": 0,"), 10,
               "\"slot\": 0, \"master_keys\": ["
               "{\"application\": \"city\", \"value\": \"00112233445566778899AABBCCDDEE00\"},"
               "{\"application\": \"social_security\", \"value\": \"FFEEDDCCBBAA99887766554433221101\"}],");
  return json;
}

TEST(CryptoRoundTrip, PsamOfAnotherIssuerIsRefusedOnBothPaths) {
  auto reader = simtest::ReaderFrom(WithPsamOfAnotherIssuer());
  simtest::Terminal t(*reader);
  EXPECT_EQ(CityAuthentication(t, Change::None).authentication, 0x6300);
  t.Activate();
  EXPECT_EQ(SocialSecurityAuthentication(t, Change::None).authentication, 0x6300);
}

// A PSAM that takes one diversification level refuses the three-factor BF DE;
// the one-factor form then authenticates a card whose keys have one level,
// and not a card whose keys have three.
TEST(CryptoRoundTrip, OneFactorFallbackMatchesOneLevelCardKeysOnly) {
  for (int levels : {1, 3}) {
    std::string json = simtest::kTwoApplicationProfile;
    json.replace(json.find("\"slot\": 0,"), 10, "\"slot\": 0, \"max_factors\": 1,");
    json.replace(json.find("\"card_number\""), 13, "\"key_levels\": " + std::to_string(levels) + ", \"card_number\"");
    auto reader = simtest::ReaderFrom(json);
    simtest::Terminal t(*reader);
    Outcome o = SocialSecurityAuthentication(t, Change::None, 3, true);
    EXPECT_EQ(o.authentication, levels == 1 ? 0x9000 : 0x6300) << levels << " levels";
  }
}

TEST(CryptoRoundTrip, ChallengeIsSingleUse) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  ASSERT_EQ(CityAuthentication(t, Change::None).authentication, 0x9000);
  // After the authentication no challenge is outstanding: a replayed
  // EXTERNAL AUTHENTICATE has nothing to answer.
  EXPECT_EQ(t.Card(Hex("00 82 00 01 08 00 00 00 00 00 00 00 00")).sw, 0x6985);
}

TEST(CryptoRoundTrip, SelectingTheApplicationAgainForgetsTheAuthentication) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  ASSERT_EQ(CityAuthentication(t, Change::None).protectedRead, 0x9000);
  ASSERT_EQ(t.Card(kSelectCity).sw, 0x9000);
  EXPECT_EQ(t.Card(Hex("00 B0 96 00 41")).sw, 0x6982);
}

// Known answers, so that the cipher setup (two-key triple DES as K1 K2 K1,
// SM4) is the standard one and not merely self-consistent.
TEST(BlockCipher, KnownAnswers) {
  cardsim::Key128 key{};
  Bytes k = Hex("01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10");
  std::copy(k.begin(), k.end(), key.begin());
  uint8_t out[16];
  ASSERT_TRUE(cardsim::Encipher(cardsim::Algorithm::TripleDes, key, k.data(), out, 8));
  EXPECT_EQ(Bytes(out, out + 8), Hex("1A 4D 67 2D CA 6C B3 35"));
  ASSERT_TRUE(cardsim::Encipher(cardsim::Algorithm::Sm4, key, k.data(), out, 16));
  EXPECT_EQ(Bytes(out, out + 16), Hex("68 1E DF 34 D2 06 96 5E 86 B3 E9 4F 53 6E 42 46"));
  EXPECT_FALSE(cardsim::Encipher(cardsim::Algorithm::Sm4, key, k.data(), out, 8));
}

}  // namespace
