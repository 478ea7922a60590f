// Whole card reads scripted on the fake driver: a city card, open or
// protected, and a social-security card, each with the line it must give.
#pragma once

#include <string>
#include <vector>

#include "card_library_fixture.h"

namespace cardtests {

struct Answer {
  int32_t result;
  std::vector<uint8_t> bytes;
};
// An answer of these bytes, their count as the result.
Answer Good(const std::vector<uint8_t>& bytes);
// A failure: the code and no bytes.
Answer Fail(int32_t code);

// The answers of one card read, in order per entry point. The session's own
// Reader_Reset, Reader_SearchCard and Reader_ProReset come first in theirs.
struct CardScript {
  std::vector<Answer> card;  // Reader_ProCpuCommand
  std::vector<Answer> psam;  // Reader_CpuApdu
  std::vector<Answer> reset, search, proReset, setCpuPara, cpuReset;
};

// The steps of each script, as indexes into its answers.
enum CityCardStep { kCitySelect, kIssuerFile, kChallenge, kExternalAuthenticate, kHolderFileAfterAuthentication };
constexpr int kHolderFileOfOpenCard = kChallenge;
enum CityPsamStep { kPsamSelect, kCipherInit, kCipher };
enum SocialCardStep {
  kSocialCitySelect, kSocialSelect, kCardRecord, kContactRecord, kSocialGetChallenge, kSocialExternalAuthenticate,
  kIdentityRecord, kNameRecord, kNameContinuationRecord, kSexRecord
};
enum SocialPsamStep { kSelectDdf2, kSelectDf01, kPrepareKey, kSocialCipher };

// A city card with file 0015 beginning with the given two bytes (86 98 open,
// 75 90 protected) and holder 张三.
CardScript CityCardScript(const std::string& prefix = "8698");
extern const std::string kCityCardLine;
// The challenge and cryptogram the protected city card script uses.
extern const std::string kCityChallenge, kCityCryptogram;

// A card without the city-card application, holder 王小明.
CardScript SocialSecurityScript();
extern const std::string kSocialSecurityLine;
extern const std::string kSocialAnswerToReset, kSocialChallenge, kSocialPsamAnswer;

// Answers of a record read by identifier: tag, length, value, 90 00.
std::vector<uint8_t> RecordAnswer(uint8_t tag, const std::vector<uint8_t>& value);
// The bytes of a (GBK) text, padded with spaces to size.
std::vector<uint8_t> Padded(const std::string& text, size_t size);

class CardReadFixture : public CardLibraryFixture {
 protected:
  static constexpr int32_t kCityPsamSlot = 1;
  static constexpr int32_t kSocialPsamSlot = 2;

  // Loads the library with the two slots configured, and forgets the load's calls.
  void LoadWithSlots(const std::string& psamid = "1", const std::string& sipsamid = "2");
  void Play(const CardScript& script);
  void QueueAll(const char* entry, const std::vector<Answer>& answers);
};

}  // namespace cardtests
