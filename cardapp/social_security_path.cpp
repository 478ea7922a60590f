// The holder fields from the social-security application: records of short
// files 5 and 6, the latter behind the PSAM key session.
#include <algorithm>
#include <array>
#include <cstring>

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

// Reads the value of one record. A record shorter than asked still gives its
// field at the fixed length: everything after the value bytes the card sent
// (the status word among them) reads as zero, never as an earlier answer.
int32_t ReadRecordValue(int32_t sfi, int32_t record, int32_t length, ResponseArea& value) {
  const int32_t n = IccReadRecord(sfi, kRecordValueOnly, record, length, value);
  if (n < 0) return n;
  // The driver's length counts the record's tag and length and the status word.
  std::fill(value.begin() + (n - 2 - kStatusWordSize), value.end(), uint8_t{0});
  return 0;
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

// One record of the application: which, how many value bytes, and what the
// value is used for. The simulator keeps its own copy of the records' tags and
// lengths (cardsim/personalisation.cpp) on purpose, so that a wrong one here
// fails the end-to-end reads.
struct RecordStep {
  int32_t sfi;
  int32_t record;
  int32_t length;
  void (*use)(const uint8_t* value, HolderFields& fields);
};

// Records of short file 5, read before the PSAM key session: the card number
// (whose first two bytes also make factors 2 and 3) and the contact card number.
constexpr RecordStep kCardRecords[] = {
    {kCardFile, 0x01, 16,
     [](const uint8_t* v, HolderFields& f) {
       common::BytesToHex(v, 16, f.cardNumber.data());
       SetDerivedFactors(v[0], v[1]);
     }},
    {kCardFile, 0x07, 9, [](const uint8_t* v, HolderFields& f) { PutField<0, 9>(f.contactCardNumber, v); }},
};

// Records of short file 6, behind the key session: the identity number, the
// name in two parts, the sex.
constexpr RecordStep kHolderRecords[] = {
    {kHolderFile, 0x08, 18, [](const uint8_t* v, HolderFields& f) { PutField<0, 18>(f.identityNumber, v); }},
    {kHolderFile, 0x09, 30, [](const uint8_t* v, HolderFields& f) { PutField<0, 30>(f.name, v); }},
    {kHolderFile, 0x4E, 20, [](const uint8_t* v, HolderFields& f) { PutField<30, 20>(f.name, v); }},
    {kHolderFile, 0x0A, 1, [](const uint8_t* v, HolderFields& f) { PutField<0, 1>(f.sex, v); }},
};

// Reads the records in order; the first failure ends the reading with its code.
template <size_t N>
int32_t ReadRecords(const RecordStep (&steps)[N]) {
  for (const RecordStep& step : steps) {
    ResponseArea value;
    const int32_t result = ReadRecordValue(step.sfi, step.record, step.length, value);
    if (result < 0) return result;
    step.use(value.data(), g_state.holderFields);
  }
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

  result = ReadRecords(kCardRecords);
  if (result < 0) return result;
  result = PsamExternalAuthenticate(kKeyType, g_state.siPsamSlot, scratch);
  if (result < 0) return result;
  return ReadRecords(kHolderRecords);
}

}  // namespace cardapp
