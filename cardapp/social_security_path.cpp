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
#include "card_session.h"
#include "library_state.h"
#include "card_result_codes.h"
#include "secure_wipe.h"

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

// What the records fill: the holder's fields, and from record 01 the PSAM
// factors 2 and 3.
struct RecordTargets {
  HolderFields& fields;
  PsamFactors& factors;
};

// Factors 2 and 3 from the first two bytes b0 b1 of the card's record 01.
void SetDerivedFactors(uint8_t b0, uint8_t b1, PsamFactors& factors) {
  const std::array<uint8_t, 2 * kFactorSize + 1> derived = {
      Digit(b0 >> 4), Digit(b0 & 0x0F), Digit(b1 >> 4), Digit(b1 & 0x0F), '0', '0', 's', 'x',
      Digit(b0 >> 4), Digit(b0 & 0x0F), '0', '0', '0', '0', 's', 'h', 0};
  std::memcpy(factors.data() + kFactorSize, derived.data(), derived.size());
}

// Brings the card back to a freshly activated state and keeps the last eight
// bytes of its new answer to reset as factor 1.
int32_t ReactivateCard(PsamFactors& factors) {
  const int32_t found = FindCard();
  if (found < 0) return found;
  std::array<uint8_t, kAnswerToResetAreaSize> answerToReset = {};
  const int32_t n = g_state.api.proReset(g_state.readerHandle, answerToReset.data());
  // An answer too short to give the factor cannot be used.
  if (n < kFactorSize || n > kAnswerToResetAreaSize) return CARD_E_CPU_RESET;
  std::memcpy(factors.data(), answerToReset.data() + n - kFactorSize, kFactorSize);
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
  void (*use)(const uint8_t* value, RecordTargets& targets);
};

// Records of short file 5, read before the PSAM key session: the card number
// (whose first two bytes also make factors 2 and 3) and the contact card number.
constexpr RecordStep kCardRecords[] = {
    {kCardFile, 0x01, 16,
     [](const uint8_t* v, RecordTargets& t) {
       common::BytesToHex(v, 16, t.fields.cardNumber.data());
       SetDerivedFactors(v[0], v[1], t.factors);
     }},
    {kCardFile, 0x07, 9, [](const uint8_t* v, RecordTargets& t) { PutField<0, 9>(t.fields.contactCardNumber, v); }},
};

// Records of short file 6, behind the key session: the identity number, the
// name in two parts, the sex.
constexpr RecordStep kHolderRecords[] = {
    {kHolderFile, 0x08, 18, [](const uint8_t* v, RecordTargets& t) { PutField<0, 18>(t.fields.identityNumber, v); }},
    {kHolderFile, 0x09, 30, [](const uint8_t* v, RecordTargets& t) { PutField<0, 30>(t.fields.name, v); }},
    {kHolderFile, 0x4E, 20, [](const uint8_t* v, RecordTargets& t) { PutField<30, 20>(t.fields.name, v); }},
    {kHolderFile, 0x0A, 1, [](const uint8_t* v, RecordTargets& t) { PutField<0, 1>(t.fields.sex, v); }},
};

// Reads the records in order; the first failure ends the reading with its code.
template <size_t N>
int32_t ReadRecords(const RecordStep (&steps)[N], RecordTargets& targets) {
  for (const RecordStep& step : steps) {
    ResponseArea value;
    const int32_t result = ReadRecordValue(step.sfi, step.record, step.length, value);
    if (result < 0) return result;
    step.use(value.data(), targets);
  }
  return 0;
}

}  // namespace

int32_t ReadSocialSecurityHolder(HolderFields& fields) {
  // The factors are this read's own and are wiped when it ends.
  PsamFactors factors = {};
  const common::WipeOnExit wipeFactors(factors);
  RecordTargets targets{fields, factors};
  int32_t result = ReactivateCard(factors);
  if (result < 0) return result;

  ResponseArea scratch;
  result = IccSelectFile(0x04, 0x00, reinterpret_cast<const uint8_t*>(kDirectoryName),
                         static_cast<int32_t>(sizeof kDirectoryName - 1), scratch);
  if (result < 0) return result;

  result = ReadRecords(kCardRecords, targets);
  if (result < 0) return result;
  result = PsamExternalAuthenticate(kKeyType, g_state.siPsamSlot, factors, scratch);
  if (result < 0) return result;
  return ReadRecords(kHolderRecords, targets);
}

}  // namespace cardapp
