/*
 * Serves a card profile as if it had been read from a module. SetPhotoPath must succeed before
 * ReadCard, which writes the photo into that folder, and GetItem answers only after a ReadCard
 * that succeeded. FileToBase64 stands apart from this order and encodes whichever file it is
 * given.
 */
#include "id_card_module.h"

#include <cstdio>
#include <cstring>

#include "base64.h"
#include "photo.h"

namespace cardsim {

namespace {

constexpr char kPhotoName[] = "zp.bmp";
// A holder photo is a few tens of kilobytes; nothing larger is encoded.
constexpr long kLargestPhoto = 40000;

// Copies a path, turning either separator into '/', which both systems accept.
bool NormalisePath(const char* in, char* out, size_t capacity) {
  size_t n = 0;
  for (; in[n] != '\0'; ++n) {
    // One place is kept for the zero byte, so a capacity of 260 takes at most 259 characters.
    if (n + 1 >= capacity) return false;
    out[n] = in[n] == '\\' ? '/' : in[n];
  }
  out[n] = '\0';
  return true;
}

}  // namespace

IdCardModule::IdCardModule(const std::optional<IdCardProfile>& card) : card_(card), photo_(MakeHolderPhoto()) {}

bool IdCardModule::SetPhotoPath(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return false;
  return NormalisePath(folder, folder_.data(), folder_.size());
}

bool IdCardModule::ReadCard() {
  // Cleared first, so that a failed read also withdraws the items of an earlier one.
  read_ = false;
  if (!card_ || folder_[0] == '\0') return false;
  int n = std::snprintf(photoPath_.data(), photoPath_.size(), "%s/%s", folder_.data(), kPhotoName);
  if (n <= 0 || static_cast<size_t>(n) >= photoPath_.size()) return false;
  std::FILE* f = std::fopen(photoPath_.data(), "wb");
  if (f == nullptr) return false;
  bool written = std::fwrite(photo_.data(), 1, photo_.size(), f) == photo_.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // result counts because buffered bytes may only reach the disk then.
  written = std::fclose(f) == 0 && written;
  read_ = written;
  return read_;
}

bool IdCardModule::GetItem(int item, char* out) const {
  if (!read_ || out == nullptr || item < 0 || item > devops::kIdCardPhotoItem) return false;
  const char* text = item == devops::kIdCardPhotoItem ? kPhotoName : card_->items[static_cast<size_t>(item)].c_str();
  size_t n = std::strlen(text);
  // The text and its zero byte must both fit, so a text exactly as long as its area is refused.
  if (n >= devops::kIdCardItemSizes[static_cast<size_t>(item)]) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

int32_t IdCardModule::FileToBase64(const char* path, char* out) const {
  char name[1024];
  if (path == nullptr || out == nullptr || !NormalisePath(path, name, sizeof name)) return -1;
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return -1;
  // Room for the base64 text of the largest photo and its zero byte.
  Base64Writer writer(out, (kLargestPhoto + 2) / 3 * 4 + 1);
  // A multiple of three, so a full chunk of 768 bytes becomes exactly 1024 base64 characters.
  uint8_t chunk[3 * 256];
  long total = 0;
  size_t n = 0;
  bool ok = true;
  while (ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    total += static_cast<long>(n);
    // The total is checked before encoding, so a chunk that passes the limit never reaches the
    // writer.
    ok = total <= kLargestPhoto && writer.Add(chunk, n);
  }
  std::fclose(f);
  long length = ok ? writer.Finish() : -1;
  return static_cast<int32_t>(length);
}

void IdCardModule::DeleteAllPicture() {
  if (photoPath_[0] != '\0') std::remove(photoPath_.data());
  // Emptying the path makes a second call do nothing until ReadCard sets it again.
  photoPath_[0] = '\0';
}

}  // namespace cardsim
