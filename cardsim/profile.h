// A simulated reader and what lies on and in it, as a profile describes it.
// Texts are already GBK here; the loader converts the profile's UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "block_cipher.h"
#include "fault_plan.h"

namespace cardsim {

enum class Application { City, SocialSecurity };

// An issuer's master key: loaded into the PSAMs, and diversified onto each card.
struct MasterKey {
  Application application = Application::City;
  uint8_t psamUsage = 0;  // P1 of 80 1A, or the low five bits of P1 of BF DE
  uint8_t psamIndex = 0;  // P2 of either
  uint8_t cardKeyId = 0;  // P2 of EXTERNAL AUTHENTICATE
  Algorithm algorithm = Algorithm::TripleDes;
  Key128 value{};
};

// Holder texts in GBK, as they are written onto the card (blank-padded there).
struct HolderData {
  std::string name;
  std::string idNumber;
  std::string sex;
  std::string contactCardNumber;
};

struct CityApplicationProfile {
  std::array<uint8_t, 2> header{0x86, 0x98};  // 86 98: holder file free; 75 90: protected
  std::array<uint8_t, 2> cityCode{};
  std::array<uint8_t, 8> applicationSerial{};
  bool holderFileProtected = false;
  HolderData holder;
};

struct SocialSecurityProfile {
  std::array<uint8_t, 16> cardNumber{};
  int keyLevels = 3;  // diversification levels of its keys (1 to 3)
  HolderData holder;
};

struct CardProfile {
  std::vector<uint8_t> uid;
  std::vector<uint8_t> atr;
  bool t0Manner = false;
  std::optional<CityApplicationProfile> city;
  std::optional<SocialSecurityProfile> socialSecurity;
};

struct PsamProfile {
  int slot = 0;
  std::vector<uint8_t> atr;
  bool t0Manner = false;
  int maxFactors = 3;
  std::vector<MasterKey> keys;
};

struct MemoryCardProfile {
  std::vector<uint8_t> uid;
  std::array<uint8_t, 6> keyA{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::array<uint8_t, 6> keyB{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<std::pair<int, std::array<uint8_t, 16>>> blocks;
  std::vector<std::pair<int, int32_t>> values;
};

enum class PinEntry { Typed, Cancelled, TimedOut };

struct PinPadProfile {
  std::string pin = "123456";
  PinEntry entry = PinEntry::Typed;
};

// Identity-card items 0 to 9 (GBK), as the module hands them out.
constexpr int kIdCardItemCount = 10;
struct IdCardProfile {
  std::array<std::string, kIdCardItemCount> items;
};

struct ScannerProfile {
  int port = 100;
  std::optional<std::string> code;  // GBK; none: nothing is shown to it
};

struct ReaderProfile {
  std::string source;  // where the profile came from, for messages
  int port = 100;
  std::optional<std::string> readerCode;  // the reader's own QR function
  std::optional<ScannerProfile> scanner;
  std::vector<MasterKey> masterKeys;
  std::vector<PsamProfile> psams;
  std::optional<CardProfile> card;
  std::optional<MemoryCardProfile> memoryCard;
  PinPadProfile pinPad;
  std::optional<IdCardProfile> idCard;
  FaultProfile faults;
};

}  // namespace cardsim
