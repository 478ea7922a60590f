// Personalisation: writes a citizen card's files and keys from the holder's
// data and the issuer's master keys, and loads the master keys into a PSAM,
// so that a card and a PSAM built from the same keys recognise each other.
//
// Card keys are the master keys diversified by the card's own data, the last
// factor first (see DiversifyByFactors), with the factors a terminal reads
// from the card and hands to the PSAM:
//   city card:        f1 = bytes 12-19 of file 0015, f2 = bytes 2-3 of 0015 then FF 00 00 00 00 00
//   social security:  f1 = the last 8 bytes of the answer to reset,
//                     f2 = d(b0 hi) d(b0 lo) d(b1 hi) d(b1 lo) "00sx",
//                     f3 = d(b0 hi) d(b0 lo) "0000sh",
//                     where b0 b1 open record 01 of EF05 and d(x) is the character 0x30 + x.
#pragma once

#include <string>
#include <vector>

#include "citizen_card_os.h"
#include "profile.h"
#include "psam_os.h"

namespace cardsim {

// A profile value that cannot be put on a card; field is its path in the
// profile, relative to the object that was being built.
struct BuildError {
  std::string field;
  std::string problem;
};

// Where each application lives on the card and in the PSAM.
constexpr uint16_t kCityFolderId = 0x1001;
constexpr uint16_t kSocialSecurityFolderId = 0x1002;
constexpr uint16_t kPsamCityFolderId = 0x1001;
constexpr uint16_t kPsamSocialSecurityParentId = 0xDDF2;
constexpr uint16_t kPsamSocialSecurityFolderId = 0xDF01;

// The city-card application identifier and the social-security DF name (GBK).
extern const std::vector<uint8_t> kCityApplicationId;
extern const std::vector<uint8_t> kSocialSecurityName;

bool PersonaliseCard(const CardProfile& card, const std::vector<MasterKey>& keys, CardImage* image, BuildError* error);

PsamImage BuildPsam(const PsamProfile& psam);

}  // namespace cardsim
