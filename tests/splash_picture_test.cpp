// The splash picture: our own LOGO.BMP as the splash reads it, and files it
// cannot show or must cut.
#include "edit/splash_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

// Writes v lowest byte first, as BMP headers store numbers: 320 (0x140) becomes 40 01 00 00. The
// vector must already reach at + 4.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An 8-bit bottom-up BMP whose pixel (x, y from the top) is (x + 3y) mod 256,
// with colours palette entries.
std::vector<uint8_t> Bmp(int width, int height, int bitCount = 8, uint32_t colours = 256) {
  // BMP rows are padded to a multiple of four bytes: width 5 takes 8.
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const uint32_t entries = colours == 0 || colours > 256 ? 256 : colours;
  // File header, info header, palette, rows: Bmp(5, 3) is 14 + 40 + 1024 + 24 = 1102 bytes. The
  // file header stays zero after "BM", so it gives the reader no pixel offset.
  std::vector<uint8_t> b(14 + 40 + 4 * entries + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  // Only the header field changes with bitCount; the rows are laid out as 8-bit whatever it says.
  b[28] = static_cast<uint8_t>(bitCount);
  Put32(b, 46, colours);
  for (uint32_t i = 0; i < entries; ++i) b[54 + 4 * i + 2] = static_cast<uint8_t>(i);  // red = index
  const std::size_t rows = 54 + 4 * entries;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b[rows + (height - 1 - y) * stride + x] = static_cast<uint8_t>((x + 3 * y) % 256);
  return b;
}

TEST(SplashPictureTest, OurLogoIsA320By200PictureWithItsPalette) {
  const std::string bytes = test::ReadText(BRAMBLING_SOURCE_DIR "/data/LOGO.BMP");
  // The span points into bytes, which must stay alive during the call.
  const SplashPicture picture = ReadSplashPicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  // Counts palette entries other than black; an unread palette would leave 0.
  int used = 0;
  for (uint32_t c : picture.palette) used += c != 0;
  EXPECT_GT(used, 16);
}

TEST(SplashPictureTest, ReadsRowsTopFirstAndCutsWhatDoesNotFit) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int width, height;
  } cases[] = {
      {"small, odd width", Bmp(5, 3), 5, 3},
      {"palette count 0 means 256", Bmp(4, 2, 8, 0), 4, 2},
      {"larger: its top-left corner", Bmp(400, 260), 320, 200},
      {"24 bits", Bmp(4, 2, 24), 0, 0},
      {"not BM",
       [] {
         auto b = Bmp(4, 2);
         b[0] = 'X';
         return b;
       }(),
       0, 0},
      {"rows cut short",
       [] {
         auto b = Bmp(8, 8);
         // Width 8 needs no padding, so the lost byte is a real pixel, and the whole picture must
         // be refused.
         b.resize(b.size() - 1);
         return b;
       }(),
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SplashPicture picture = ReadSplashPicture(c.file);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    if (picture.empty()) continue;
    // Index 7 was given red 7, which lands in bits 16 to 23.
    EXPECT_EQ(picture.palette[7], 0x070000u);
    // Corners are enough to expose flipped rows or a wrong stride. In the cut picture, (319, 199)
    // must hold (319 + 597) mod 256 = 148, counted from the top left of the larger file.
    for (int y : {0, picture.height - 1})
      for (int x : {0, picture.width - 1})
        EXPECT_EQ(picture.rows[y * picture.width + x], (x + 3 * y) % 256) << x << "," << y;
  }
}

}  // namespace
}  // namespace brambling
