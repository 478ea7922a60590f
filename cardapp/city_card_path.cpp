// The holder fields from the city-card application: two transparent files,
// the second one behind an external authentication on protected cards.
#include <algorithm>
#include <array>
#include <cstring>

#include "apdu_card.h"
#include "apdu_exchange.h"
#include "apdu_psam.h"
#include "apdu_read_binary.h"
#include "hex.h"
#include "holder_fields.h"
#include "city_card_path.h"
#include "library_state.h"
#include "card_result_codes.h"
#include "secure_wipe.h"

namespace cardapp {
namespace {

constexpr int32_t kIssuerFile = 0x0015;
constexpr int32_t kIssuerFileLength = 30;
constexpr int32_t kHolderFile = 0x0016;
constexpr int32_t kHolderFileLength = 65;
constexpr int32_t kPsamPowerParameter = 20;
constexpr std::array<uint8_t, 2> kPsamKeyFile = {0x10, 0x01};
constexpr int32_t kChallengeSize = 8;
constexpr int32_t kCardKey = 0x01;

// Reads the first length bytes of a file. A card that sends fewer still gives
// its fields at their fixed lengths: everything after the bytes it sent (its
// status word among them) reads as zero, never as an earlier answer.
int32_t ReadFile(int32_t fileId, int32_t length, ResponseArea& file) {
  const int32_t n = IccReadBinary(fileId, 0, length, file);
  if (n < 0) return n;
  std::fill(file.begin() + (n - kStatusWordSize), file.end(), uint8_t{0});
  return 0;
}

// The PSAM in PsamSlot enciphers the card's challenge with the key it
// diversifies from the card's issuer data; the card checks the cryptogram.
int32_t Authenticate(const ResponseArea& issuerFile) {
  int32_t result = g_state.api.setCpuPara(g_state.readerHandle, g_state.psamSlot, 0, kPsamPowerParameter);
  if (result < 0) return result;
  std::array<uint8_t, kAnswerToResetAreaSize> answerToReset = {};
  result = g_state.api.cpuReset(g_state.readerHandle, g_state.psamSlot, answerToReset.data());
  if (result < 0) return result;

  ResponseArea scratch;
  result = PsamSelectFile(g_state.psamSlot, 0x00, 0x00, kPsamKeyFile.data(), 2, scratch);
  if (result < 0) return result;

  // Bytes 12-19 and 2-3 of the issuer file, then FF and five zero bytes.
  std::array<uint8_t, 16> diversification = {};
  const common::WipeOnExit wipeDiversification(diversification);
  std::memcpy(diversification.data(), issuerFile.data() + 12, 8);
  std::memcpy(diversification.data() + 8, issuerFile.data() + 2, 2);
  diversification[10] = 0xFF;
  result = PsamCipherInit(g_state.psamSlot, static_cast<int32_t>(diversification.size()), 0x45, 0x01,
                          diversification.data(), scratch);
  if (result < 0) return result;

  ResponseArea challenge;
  result = IccGetChallenge(kChallengeSize, challenge);
  if (result < 0) return result;
  ResponseArea cryptogram;
  const common::WipeOnExit wipeCryptogram(cryptogram);
  result = PsamCipher(g_state.psamSlot, kChallengeSize, 0x00, 0x00, challenge.data(), cryptogram);
  if (result < 0) return result;
  if (result < kChallengeSize) return CARD_E_CPU_EXCHANGE;

  result = IccExternalAuthenticate(kCardKey, kChallengeSize, cryptogram.data(), scratch);
  return result < 0 ? result : 0;
}

}  // namespace

int32_t ReadCityCardHolder(HolderFields& f) {
  ResponseArea issuerFile;
  int32_t result = ReadFile(kIssuerFile, kIssuerFileLength, issuerFile);
  if (result < 0) return result;

  // Bytes 0-1 tell an open card from one that wants the terminal authenticated.
  const bool openCard = issuerFile[0] == 0x86 && issuerFile[1] == 0x98;
  const bool protectedCard = issuerFile[0] == 0x75 && issuerFile[1] == 0x90;
  if (!openCard && !protectedCard) return CARD_E_BAD_PARAMETER;

  common::BytesToHex(issuerFile.data() + 2, 2, f.cardNumber.data());
  common::BytesToHex(issuerFile.data() + 12, 8, f.cardNumber.data() + 4);

  if (protectedCard) {
    result = Authenticate(issuerFile);
    if (result < 0) return result;
  }

  ResponseArea holderFile;
  result = ReadFile(kHolderFile, kHolderFileLength, holderFile);
  if (result < 0) return result;
  // The simulator keeps its own copy of these places (cardsim/personalisation.cpp)
  // on purpose, so that a wrong one here fails the end-to-end reads.
  PutField<0, 20>(f.name, holderFile.data() + 2);
  PutField<0, 32>(f.identityNumber, holderFile.data() + 22);
  PutField<0, 1>(f.sex, holderFile.data() + 55);
  PutField<0, 9>(f.contactCardNumber, holderFile.data() + 56);
  return 0;
}

}  // namespace cardapp
