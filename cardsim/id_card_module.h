// The reader's identity-card module. After a read it hands out the holder's
// items by number and leaves the photo "zp.bmp" in the photo folder:
//   0 name, 1 sex, 2 nationality, 3 birth date, 4 address, 5 identity number,
//   6 issuing authority, 7 valid from, 8 valid until, 9 reserved,
//   10 the photo's file name.
// Every item is written within its area (devops::kIdCardItemSizes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "device_contract.h"
#include "profile.h"

namespace cardsim {

// Items 0 to 9 come from the profile, item 10 is the photo's file name.
static_assert(kIdCardItemCount + 1 == devops::kIdCardItemSizes.size(), "one area size per item");

class IdCardModule {
 public:
  explicit IdCardModule(const std::optional<IdCardProfile>& card);

  bool HasCard() const { return card_.has_value(); }
  bool SetPhotoPath(const char* folder);
  // Reads the card on the module and writes its photo.
  bool ReadCard();
  bool GetItem(int item, char* out) const;
  // The base64 text of a file (a photo) and its length, or -1.
  int32_t FileToBase64(const char* path, char* out) const;
  void DeleteOutputFile() {}
  void DeleteAllPicture();

 private:
  std::optional<IdCardProfile> card_;
  std::vector<uint8_t> photo_;
  std::array<char, 260> folder_{};
  std::array<char, 280> photoPath_{};
  bool read_ = false;
};

}  // namespace cardsim
