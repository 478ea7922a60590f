// The holder fields from the social-security application: records of short
// files 5 and 6, the latter behind the PSAM key session.
#include <array>

#include "apdu_card.h"
#include "apdu_exchange.h"
#include "hex.h"
#include "holder_fields.h"
#include "social_security_path.h"
#include "psam_factors.h"
#include "psam_session.h"
#include "library_state.h"
#include "result_codes.h"

namespace cardapp {
namespace {

// "sx1.sh." and four Chinese characters, 15 bytes in GBK.
constexpr char kDirectoryName[] = "sx1.sh.社会保障";
static_assert(sizeof kDirectoryName == 16, "the directory name is 15 GBK bytes");
constexpr int32_t kCardFile = 5;
constexpr int32_t kHolderFile = 6;
constexpr int32_t kKeyType = 611;

// Reads the value of one record; a card that sends fewer bytes is refused.
int32_t ReadRecordValue(int32_t sfi, int32_t record, int32_t length, ResponseArea& value) {
  const int32_t n = IccReadRecord(sfi, kRecordValueOnly, record, length, value);
  if (n < 0) return n;
  // The driver's length counts the record's tag and length and the status word.
  return n - 2 - kStatusWordSize < length ? common::kCardCommunicationFailed : 0;
}

// A half-byte as the character 0x30 + x ('0'-'9', then ':' to '?').
uint8_t Digit(uint8_t halfByte) { return static_cast<uint8_t>('0' + halfByte); }

// Factors 2 and 3 from the first two bytes b0 b1 of the card's record 01.
void SetDerivedFactors(uint8_t b0, uint8_t b1) {
  const std::array<uint8_t, 2 * kFactorSize + 1> derived = {
      Digit(b0 >> 4), Digit(b0 & 0x0F), Digit(b1 >> 4), Digit(b1 & 0x0F), '0', '0', 's', 'x',
      Digit(b0 >> 4), Digit(b0 & 0x0F), '0', '0', '0', '0', 's', 'h', 0};
  std::memcpy(g_state.psamFactors.data() + kFactorSize, derived.data(), derived.size());
}

// Brings the card back to a freshly activated state and keeps the last eight
// bytes of its new answer to reset as factor 1.
int32_t ReactivateCard() {
  if (g_state.api.reset(g_state.readerHandle, 10) < 0) return common::kRfResetFailed;
  if (g_state.api.searchCard(g_state.readerHandle, 1, g_state.cardSerial) < 0) return common::kCardNotFound;
  std::array<uint8_t, kAnswerToResetAreaSize> answerToReset = {};
  const int32_t n = g_state.api.proReset(g_state.readerHandle, answerToReset.data());
  // An answer too short to give the factor cannot be used.
  if (n < kFactorSize || n > kAnswerToResetAreaSize) return common::kCpuResetFailed;
  std::memcpy(g_state.psamFactors.data(), answerToReset.data() + n - kFactorSize, kFactorSize);
  return 0;
}

}  // namespace

int32_t ReadSocialSecurityHolder() {
  int32_t result = ReactivateCard();
  if (result < 0) return result;

  ResponseArea scratch;
  result = IccSelectFile(0x04, 0x00, reinterpret_cast<const uint8_t*>(kDirectoryName),
                         static_cast<int32_t>(sizeof kDirectoryName - 1), scratch);
  if (result < 0) return result;

  HolderFields& f = g_state.holderFields;
  ResponseArea record;
  result = ReadRecordValue(kCardFile, 0x01, 16, record);
  if (result < 0) return result;
  common::BytesToHex(record.data(), 16, f.cardNumber.data());
  SetDerivedFactors(record[0], record[1]);

  result = ReadRecordValue(kCardFile, 0x07, 9, record);
  if (result < 0) return result;
  PutField<0, 9>(f.contactCardNumber, record.data());

  result = PsamExternalAuthenticate(kKeyType, g_state.siPsamSlot, scratch);
  if (result < 0) return result;

  result = ReadRecordValue(kHolderFile, 0x08, 18, record);
  if (result < 0) return result;
  PutField<0, 18>(f.identityNumber, record.data());

  result = ReadRecordValue(kHolderFile, 0x09, 30, record);
  if (result < 0) return result;
  PutField<0, 30>(f.name, record.data());
  result = ReadRecordValue(kHolderFile, 0x4E, 20, record);
  if (result < 0) return result;
  PutField<30, 20>(f.name, record.data());

  result = ReadRecordValue(kHolderFile, 0x0A, 1, record);
  if (result < 0) return result;
  PutField<0, 1>(f.sex, record.data());
  return 0;
}

}  // namespace cardapp
