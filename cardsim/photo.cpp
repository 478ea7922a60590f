/*
 * Builds a complete 16 by 20 pixel BMP in memory, header fields first and then the pixel rows,
 * with helpers that write numbers low byte first.
 */
#include "photo.h"

namespace cardsim {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeHolderPhoto() {
  constexpr uint32_t kWidth = 16;
  constexpr uint32_t kHeight = 20;
  // A width of 15 would give 45 bytes and need three fill bytes after each row, which the loop
  // below does not write.
  constexpr uint32_t kRow = kWidth * 3;  // already a multiple of four
  constexpr uint32_t kPixels = kRow * kHeight;
  std::vector<uint8_t> bmp;
  bmp.reserve(54 + kPixels);
  bmp.push_back('B');
  bmp.push_back('M');
  // 54 header bytes and 960 of pixels make a file of 1014 bytes.
  Put32(bmp, 54 + kPixels);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, kWidth);
  Put32(bmp, kHeight);
  Put16(bmp, 1);
  Put16(bmp, 24);
  Put32(bmp, 0);
  Put32(bmp, kPixels);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  // A pale background with a darker oval where a face would be.
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      int dx = static_cast<int>(x) * 2 - static_cast<int>(kWidth);
      int dy = static_cast<int>(y) * 2 - static_cast<int>(kHeight);
      // Each term reaches 100 at the edge of the picture: the centre gives 0 and is face, the
      // first corner gives 200 and is background.
      bool face = dx * dx * 100 / (kWidth * kWidth) + dy * dy * 100 / (kHeight * kHeight) < 40;
      uint8_t shade = face ? 0x80 : 0xF0;
      // Pixels are stored blue, green, red, so the larger third byte tints the face red.
      bmp.push_back(shade);
      bmp.push_back(shade);
      bmp.push_back(face ? 0xA0 : 0xF0);
    }
  }
  return bmp;
}

}  // namespace cardsim
