/*
 * Follows a picture from BMP bytes through PictureLoader to a fitted raster, and from a raster to
 * the encoder's luma and chroma samples. Most loading tests build a file from a known picture,
 * load it by its DOS path and compare the result pixel by pixel with ReferenceFit, a separate
 * computation of the same fitting. The fixture has one loader and one raster, which the next load
 * overwrites, so a test checks the returned code before it looks at pixels. The loader is given no
 * JPEG module. The sample tests at the end use no files: they fill a raster directly and compare
 * with values worked out by hand.
 */
#include "picture/picture_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pictures_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::BmpLayout;
using test::MakeBmp;
using test::MakeRgbPicture;
using test::ReferenceFit;
using test::RgbPicture;

// Packs the raster's blue, green, red bytes into one number in the order the expected pictures
// use: bytes 0x30, 0x20, 0x10 become 0x102030.
uint32_t RasterRgb(const PageRaster& raster, int x, int y) {
  const uint8_t* p = raster.PixelAt(x, y);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

// Compares the whole raster with the expected picture; reports the first
// few differing pixels.
::testing::AssertionResult RasterEquals(const PageRaster& raster, const RgbPicture& expected) {
  // The size has to agree before the loop, which visits the expected picture's coordinates and
  // would otherwise read outside a smaller raster.
  if (raster.width != expected.width || raster.height != expected.height)
    return ::testing::AssertionFailure() << "raster is " << raster.width << "x" << raster.height << ", expected "
                                         << expected.width << "x" << expected.height;
  // The counter goes up inside the condition, and so for each differing pixel, while the text
  // stops after five. With 12 wrong pixels the message shows five of them and ends in "12 pixels
  // differ".
  int differences = 0;
  auto failure = ::testing::AssertionFailure();
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (RasterRgb(raster, x, y) != expected.At(x, y) && ++differences <= 5)
        failure << "(" << x << "," << y << ") " << std::hex << RasterRgb(raster, x, y) << " != " << expected.At(x, y)
                << std::dec << "; ";
  if (differences == 0) return ::testing::AssertionSuccess();
  return failure << differences << " pixels differ";
}

// A picture with detail in every channel, so that resampling errors show.
RgbPicture Pattern(int width, int height) {
  // Each channel follows its own formula, so swapped channels, rows or columns show up. At x = 1,
  // y = 2 the low byte is 37 + 22 = 59, the middle one 2 + 6 = 8 and the high one 3 * 29 = 87.
  return MakeRgbPicture(width, height, [](int x, int y) {
    return static_cast<uint32_t>(((x * 37 + y * 11) & 255) | ((x * y + 3 * y) & 255) << 8 | ((x ^ y) * 29 & 255) << 16);
  });
}

// Palette indexes in a pattern, for 1-, 4- and 8-bit files.
RgbPicture IndexPattern(int width, int height, int bits) {
  return MakeRgbPicture(width, height, [bits](int x, int y) {
    // The mask keeps indexes within the bit count. With 4 bits, x = 5 and y = 4 give 35 + 12 + 20
    // = 67, and 67 & 15 = 3.
    return static_cast<uint32_t>((x * 7 + y * 3 + x * y) & ((1 << bits) - 1));
  });
}

// Entry 0 is 0x00FF11 and entry 1 is 0x5BFE46. No entry is black, so a pixel whose index has no
// entry, which shows black, cannot be mistaken for a palette colour. The formulas wrap at 256,
// which lets a test ask for 300 entries.
std::vector<uint32_t> Palette(int entries) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(static_cast<uint32_t>((i * 53 + 17) & 255) | static_cast<uint32_t>(255 - i % 256) << 8 |
                      static_cast<uint32_t>((i * 91) & 255) << 16);
  return palette;
}

class PictureInputTest : public ::testing::Test {
 protected:
  PictureInputTest() : host_(test::PicturesHostContext(folder_)), loader_(host_, nullptr) {}

  // Returns the DOS path that the loader takes, while the file itself is written by its host path.
  // Writing a name again replaces the file.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteFile(folder_.File(name), bytes);
    return folder_.Dos(name);
  }
  // The cache is off unless a test asks for it. The tests write different pictures under one name
  // in quick succession, and a cached answer for the same path and time could be the previous
  // picture.
  int Load(const std::string& dosPath, int w, int h, int aspect, PictureBorder border = {}, bool cache = false) {
    return loader_.LoadPicture(dosPath, w, h, aspect, border, cache, raster_);
  }

  // The order of these members matters: the host context is made from the folder and the loader
  // from the host context, and C++ initialises members in the order they are declared.
  test::TempFolder folder_;
  HostContext host_;
  PictureLoader loader_;
  PageRaster raster_;
};

// --- failure codes ---------------------------------------------------------

TEST_F(PictureInputTest, EveryFailureHasItsCode) {
  const RgbPicture small = Pattern(8, 6);
  std::vector<uint8_t> good = MakeBmp(small, {});
  // Overwrites bytes in a copy of the good file, whose length stays the same. Header numbers are
  // little-endian: 0x03, 0x08 at offset 22 make 0x0803, a height of 2051, with the two upper bytes
  // left at zero.
  auto with = [&](std::size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    return b;
  };
  auto truncated = [&](std::vector<uint8_t> b, std::size_t size) {
    b.resize(size);
    return b;
  };
  // The 256 palette entries fill bytes 54 to 1077, and 48 pixel bytes follow.
  std::vector<uint8_t> palette8 = MakeBmp(IndexPattern(8, 6, 8), {.bitCount = 8, .palette = Palette(256)});

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int aspect;
    int code;
  };
  // Several files break more than one rule, and the code shows which check comes first. A height
  // of 2051 with data for six rows is 8 and not 11, so the size is checked before the pixels are
  // read. A huge colour count on 16 bits is 9 and not 10, so the palette is dealt with before the
  // bit count is refused.
  const std::vector<Case> cases = {
      {"file header short", truncated(good, 13), 2, 4},
      {"information header short", truncated(good, 14 + 39), 2, 5},
      {"not BM", with(0, {'X', 'M'}), 2, 6},
      {"compression 1", with(30, {1}), 2, 7},
      {"wider than 2400 at 4:3", MakeBmp(MakeRgbPicture(2401, 1, [](int, int) { return 0u; }), {}), 2, 8},
      {"higher than 2050 square", with(22, {0x03, 0x08}), 1, 8},  // height 2051
      {"wider than 2750 at 16:9", with(18, {0xBF, 0x0A}), 3, 8},  // width 2751
      {"palette short", truncated(palette8, 54 + 255 * 4), 2, 9},
      {"16 bits", with(28, {16}), 2, 10},
      {"32 bits", with(28, {32}), 2, 10},
      {"pixels one byte short", truncated(good, good.size() - 1), 2, 11},
      {"width 0", with(18, {0, 0, 0, 0}), 2, 5},
      {"width negative", with(18, {0xFB, 0xFF, 0xFF, 0xFF}), 2, 5},
      {"height 0", with(22, {0, 0, 0, 0}), 2, 5},
      {"height -2^31", with(22, {0, 0, 0, 0x80}), 2, 5},
      {"width 2^31-1", with(18, {0xFF, 0xFF, 0xFF, 0x7F}), 3, 8},
      {"colours used 2^32-1 on 16 bits",
       with(28, {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 2, 9},
      {"colours used 2^32-1 on 8 bits, nothing behind 256",
       [&] {
         std::vector<uint8_t> b = palette8;
         // Bytes 46 to 49 hold the number of colours used, here 2^32 - 1. All 256 entries that 8
         // bits can address are present, but skipping the others runs off the end of the file, and
         // that counts as a short palette.
         b[46] = b[47] = b[48] = b[49] = 0xFF;
         return b;
       }(),
       2, 9},
  };
  for (const Case& c : cases) {
    const std::string path = Write("case.bmp", c.bytes);
    EXPECT_EQ(Load(path, 720, 480, c.aspect), c.code) << c.what;
  }
  EXPECT_EQ(Load(folder_.Dos("absent.bmp"), 720, 480, 2), 1);
  // A directory passes as an existing name but cannot be read as a picture, which keeps code 3
  // apart from code 1 for a missing name.
  std::filesystem::create_directory(folder_.File("folder.bmp"));
  EXPECT_EQ(Load(folder_.Dos("folder.bmp"), 720, 480, 2), 3);
  // The content is a valid BMP, so this code comes from the extension alone, and .JPG in capitals
  // is recognised.
  EXPECT_EQ(Load(Write("picture.JPG", good), 720, 480, 2), 2) << "no conversion module";
  EXPECT_EQ(Load(Write("picture.jpeg", good), 16, 12, 2), 0) << ".jpeg is read as a BMP";
}

// --- reading ---------------------------------------------------------------

TEST_F(PictureInputTest, ReadsEveryBitCountWithOddWidths) {
  struct Case {
    int bits, width, height;
  };
  // None of these widths fills its row to a multiple of four bytes, so the padding has to be
  // skipped. A 1-bit row of 33 pixels takes five bytes and is stored in eight; its last used byte
  // holds a single pixel.
  for (const Case c : {Case{1, 9, 7}, Case{1, 33, 5}, Case{4, 7, 5}, Case{4, 13, 9}, Case{8, 5, 5}, Case{8, 31, 17},
                       Case{24, 7, 3}, Case{24, 23, 11}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.width << "x" << c.height);
    RgbPicture source;
    BmpLayout layout{.bitCount = c.bits};
    if (c.bits == 24) {
      source = Pattern(c.width, c.height);
    } else {
      layout.palette = Palette(1 << c.bits);
      source = IndexPattern(c.width, c.height, c.bits);
    }
    const std::vector<uint8_t> bytes = MakeBmp(source, layout);
    // Checks the file builder, not the loader: nine 1-bit pixels need two bytes, padded to four,
    // so the file has 14 + 40 + 8 + 4 * 7 = 90 bytes. A builder with the wrong stride could hide
    // the same mistake in the reader.
    if (c.bits == 1 && c.width == 9) {
      EXPECT_EQ(bytes.size(), 14u + 40 + 8 + 4u * c.height) << "1-bit width 9: stride 4";
    }
    // Indexes become colours only after the file has been made, because MakeBmp needs the indexes
    // and ReferenceFit the colours.
    if (c.bits != 24) source = test::ThroughPalette(source, layout.palette);
    ASSERT_EQ(Load(Write("p.bmp", bytes), 40, 30, 1), 0);
    EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(source, 40, 30, 1, 0, 0)));
  }
}

TEST_F(PictureInputTest, PaletteSizes) {
  struct Case {
    const char* what;
    int bits;
    int written;   // entries in the file
    int64_t used;  // biClrUsed
  };
  const std::vector<Case> cases = {
      {"8 bits, 16 used: exactly 64 palette bytes", 8, 16, 16},
      {"8 bits, 0 used: 256 entries", 8, 256, 0},
      {"4 bits, 0 used: 16 entries", 4, 16, 0},
      {"1 bit, 0 used: 2 entries", 1, 2, 0},
      {"4 bits, 300 used: 16 kept, the rest skipped", 4, 300, 300},
      {"1 bit, 5 used: 2 kept", 1, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> palette = Palette(c.written);
    // Indexes beyond the entries written (16 of 8 bits) show black.
    const RgbPicture indexes = IndexPattern(21, 13, c.bits == 8 ? 5 : c.bits);
    const BmpLayout layout{.bitCount = c.bits, .palette = palette, .coloursUsed = c.used};
    ASSERT_EQ(Load(Write("p.bmp", MakeBmp(indexes, layout)), 30, 20, 2), 0);
    // The colours the loader is expected to keep: the entries written, but no more than the bit
    // count can address. For 4 bits and 300 entries that is 16, and the other 284 entries, 1136
    // bytes, must be passed over or they would be read as pixels. For 8 bits and 16 entries it is
    // 16.
    const std::vector<uint32_t> kept(palette.begin(), palette.begin() + std::min<int>(c.written, 1 << c.bits));
    EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(test::ThroughPalette(indexes, kept), 30, 20, 2, 0, 0)));
  }
}

TEST_F(PictureInputTest, LongerHeadersAndTopDownRowsReadLikeThePlainFile) {
  const RgbPicture colour = Pattern(19, 11);
  const RgbPicture indexes = IndexPattern(19, 11, 8);
  const std::vector<uint32_t> palette = Palette(256);
  // One expected picture serves all the layouts, since neither the header's length nor the order
  // of the stored rows may change what is shown.
  const RgbPicture expectedColour = ReferenceFit(colour, 24, 18, 2, 0, 0);
  const RgbPicture expectedIndexed = ReferenceFit(test::ThroughPalette(indexes, palette), 24, 18, 2, 0, 0);
  struct Case {
    const char* what;
    BmpLayout layout;
  };
  for (const Case& c : {
           Case{"V4 header", {.headerSize = 108}},
           Case{"V5 header, pixels at bfOffBits", {.headerSize = 124, .gapBeforePixels = 68}},
           Case{"top-down", {.topDown = true}},
           Case{"V5 top-down", {.headerSize = 124, .topDown = true, .gapBeforePixels = 4}},
       }) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(Write("c.bmp", MakeBmp(colour, c.layout)), 24, 18, 2), 0);
    EXPECT_TRUE(RasterEquals(raster_, expectedColour));
    // The same layout again with a palette, which starts after the longer header: with 108 header
    // bytes it begins at offset 14 + 108 = 122 and not at 54.
    BmpLayout indexed = c.layout;
    indexed.bitCount = 8;
    indexed.palette = palette;
    ASSERT_EQ(Load(Write("i.bmp", MakeBmp(indexes, indexed)), 24, 18, 2), 0);
    EXPECT_TRUE(RasterEquals(raster_, expectedIndexed));
  }
}

// --- fitting ---------------------------------------------------------------

TEST_F(PictureInputTest, WideFrameAt4To3GetsThirtyBlackRowsAboveAndBelow) {
  // Aspect 2 is 4:3, so a width of 720 calls for 720 * 3 / 4 = 540 rows. The picture has 480, and
  // the 60 that are wanting are split into 30 and 30.
  const RgbPicture white = MakeRgbPicture(720, 480, [](int, int) { return 0xFFFFFFu; });
  // Loaded at 720 x 540 the padded picture is kept 1:1 (no resampling).
  ASSERT_EQ(Load(Write("w.bmp", MakeBmp(white, {})), 720, 540, 2), 0);
  // Looks down the middle column, away from the left and right edges, where the edge blend would
  // make white slightly darker.
  for (int y = 0; y < 540; ++y) {
    const bool picture = y >= 30 && y < 510;
    ASSERT_EQ(RasterRgb(raster_, 360, y), picture ? 0xFFFFFFu : 0u) << "row " << y;
  }
  // An odd difference: 61 rows, 30 below and 31 above.
  const RgbPicture odd = MakeRgbPicture(720, 479, [](int, int) { return 0xFFFFFFu; });
  // The picture fills rows 31 to 509, which is 479 rows; the 30 rows from 510 on are black.
  ASSERT_EQ(Load(Write("o.bmp", MakeBmp(odd, {})), 720, 540, 2), 0);
  EXPECT_EQ(RasterRgb(raster_, 360, 30), 0u);
  EXPECT_EQ(RasterRgb(raster_, 360, 31), 0xFFFFFFu);
  EXPECT_EQ(RasterRgb(raster_, 360, 509), 0xFFFFFFu);
  EXPECT_EQ(RasterRgb(raster_, 360, 510), 0u);

  // And into the frame: 720 x 540 resampled to 720 x 480.
  const RgbPicture pattern = Pattern(720, 480);
  ASSERT_EQ(Load(Write("p.bmp", MakeBmp(pattern, {})), 720, 480, 2), 0);
  EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(pattern, 720, 480, 2, 0, 0)));
  // Shrinking 540 rows to 480 leaves about 30 * 480 / 540 = 26 black rows at the top, so row 0
  // must be black across its full width.
  for (int x = 0; x < 720; ++x) ASSERT_EQ(RasterRgb(raster_, x, 0), 0u);
}

TEST_F(PictureInputTest, EdgesUseTheEightBitBlendThatDarkensWhite) {
  // 64x48 is exactly 4:3 and is loaded at its own size, so there is neither padding nor scaling,
  // and any change to white comes from the edge handling.
  const RgbPicture white = MakeRgbPicture(64, 48, [](int, int) { return 0xFFFFFFu; });
  ASSERT_EQ(Load(Write("w.bmp", MakeBmp(white, {})), 64, 48, 2), 0);
  // The blends along the two axes take one off white each: 255 to 254 to 253. In the last column
  // one of them drops out, which leaves 254.
  EXPECT_EQ(RasterRgb(raster_, 0, 0), 0xFDFDFDu) << "255 becomes 253";
  EXPECT_EQ(RasterRgb(raster_, 1, 20), 0xFDFDFDu);
  EXPECT_EQ(RasterRgb(raster_, 63, 20), 0xFEFEFEu) << "last column: p x 256, only the row blend";
  EXPECT_EQ(RasterRgb(raster_, 63, 47), 0xFEFEFEu);
  EXPECT_EQ(RasterRgb(raster_, 20, 20), 0xFFFFFFu) << "inside: bicubic of whole positions";
  EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(white, 64, 48, 2, 0, 0)));
}

TEST_F(PictureInputTest, ResamplingMatchesThePlainComputation) {
  struct Case {
    int w, h, targetW, targetH, aspect;
  };
  // 40x30 at 4:3 and 160x90 at 16:9 need no padding, so they test the scaling by itself, up and
  // down. 33x77 is too narrow for 16:9 and is padded at the sides instead of above and below.
  for (const Case c : {Case{97, 61, 70, 50, 1}, Case{40, 30, 117, 83, 2}, Case{160, 90, 71, 43, 3},
                       Case{33, 77, 50, 50, 3}, Case{4, 3, 9, 7, 2}, Case{2, 2, 5, 3, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " -> " << c.targetW << "x" << c.targetH);
    const RgbPicture source = Pattern(c.w, c.h);
    ASSERT_EQ(Load(Write("r.bmp", MakeBmp(source, {})), c.targetW, c.targetH, c.aspect), 0);
    EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(source, c.targetW, c.targetH, c.aspect, 0, 0)));
  }
}

TEST_F(PictureInputTest, LargePicturesArePreShrunkByWholeFactors) {
  // 2000 wide into 200: k = 10, f = 5, 400 columns before resampling.
  const RgbPicture indexes = IndexPattern(2000, 1500, 8);
  const std::vector<uint32_t> palette = Palette(256);
  ASSERT_EQ(Load(Write("big.bmp", MakeBmp(indexes, {.bitCount = 8, .palette = palette})), 200, 150, 2), 0);
  EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(test::ThroughPalette(indexes, palette), 200, 150, 2, 0, 0)));

  // 202 x 150 at 4:3 pads one row above; both groups end clamped to the last
  // pixel: 41 columns, 31 rows.
  const RgbPicture odd = Pattern(202, 150);
  // 202 / 20 gives k = 10 and f = 5. The 202 columns make 40 full groups and one with two real
  // columns; the 151 padded rows make 30 full groups and one with a single real row. The missing
  // positions repeat the last pixel.
  ASSERT_EQ(Load(Write("odd.bmp", MakeBmp(odd, {})), 20, 15, 2), 0);
  EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(odd, 20, 15, 2, 0, 0)));
}

TEST_F(PictureInputTest, LargestPictureOfTheAspectIsAccepted) {
  const RgbPicture indexes = IndexPattern(2400, 1800, 8);
  const std::vector<uint32_t> palette = Palette(256);
  // 2400 columns is the widest a 4:3 picture may be; the failure test gets code 8 for 2401. The
  // 1800 rows fit that width exactly, so no padding is added.
  ASSERT_EQ(Load(Write("max.bmp", MakeBmp(indexes, {.bitCount = 8, .palette = palette})), 720, 480, 2, {30, 20}), 0);
  // 2400 / 720 = 3: not pre-shrunk.
  EXPECT_TRUE(RasterEquals(raster_, ReferenceFit(test::ThroughPalette(indexes, palette), 720, 480, 2, 30, 20)));
}

TEST_F(PictureInputTest, BorderLeavesTheOverscanBlack) {
  const RgbPicture white = MakeRgbPicture(640, 480, [](int, int) { return 0xFFFFFFu; });
  ASSERT_EQ(Load(Write("w.bmp", MakeBmp(white, {})), 720, 480, 2, {30, 20}), 0);
  ASSERT_EQ(raster_.width, 720);
  ASSERT_EQ(raster_.height, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x) {
      // The border takes 30 columns and 20 rows from each side, leaving 660x440: columns 30 to
      // 689, rows 20 to 459. The check asks for non-black instead of white, because the edge blend
      // darkens the outermost picture pixels.
      const bool inside = x >= 30 && x <= 689 && y >= 20 && y <= 459;
      ASSERT_EQ(RasterRgb(raster_, x, y) != 0, inside) << "(" << x << "," << y << ")";
    }
  // A border the target cannot hold is narrowed to leave picture (here the
  // two middle columns); a negative one is none.
  ASSERT_EQ(Load(folder_.Dos("w.bmp"), 40, 30, 2, {500, -7}), 0);
  // Of the 40 columns two must remain, so the border of 500 becomes 19 and the picture is in
  // columns 19 and 20.
  EXPECT_EQ(RasterRgb(raster_, 18, 15), 0u);
  EXPECT_NE(RasterRgb(raster_, 19, 15), 0u);
  EXPECT_NE(RasterRgb(raster_, 20, 15), 0u);
  EXPECT_EQ(RasterRgb(raster_, 21, 15), 0u);
  // Row 0 holds picture because the vertical border of -7 counts as zero.
  EXPECT_NE(RasterRgb(raster_, 19, 0), 0u);
}

TEST_F(PictureInputTest, CacheAnswersForTheSamePathTimeAndFitting) {
  const std::string host = folder_.File("bg.bmp");
  const std::string path = Write("bg.bmp", MakeBmp(MakeRgbPicture(64, 48, [](int, int) { return 0x102030u; }), {}));
  ASSERT_EQ(Load(path, 720, 480, 2, {30, 20}, true), 0);
  // The time the cache entry was made for. It is put back after later writes, so that path and
  // time agree although the content has changed.
  const auto time = std::filesystem::last_write_time(host);

  // Other content, same last-write time: the cached picture comes back.
  test::WriteFile(host, MakeBmp(MakeRgbPicture(64, 48, [](int, int) { return 0xF0E0D0u; }), {}));
  std::filesystem::last_write_time(host, time);
  ASSERT_EQ(Load(path, 720, 480, 2, {30, 20}, true), 0);
  // The old colour proves that the file was not read again; 0xF0E0D0 here would mean the cache had
  // been passed over.
  EXPECT_EQ(RasterRgb(raster_, 360, 240), 0x102030u);
  // Without the cache, or with another border or aspect, the file is read.
  ASSERT_EQ(Load(path, 720, 480, 2, {30, 20}, false), 0);
  EXPECT_EQ(RasterRgb(raster_, 360, 240), 0xF0E0D0u);
  // With the path and the time as in the first load, the border is what differs, so a fresh colour
  // shows that the border belongs to the cache key.
  std::filesystem::last_write_time(host, time);
  ASSERT_EQ(Load(path, 720, 480, 2, {0, 0}, true), 0);
  EXPECT_EQ(RasterRgb(raster_, 360, 240), 0xF0E0D0u);
  // Pixel (5, 5) would lie inside the 30 by 20 border of the first load, so it also shows that the
  // fitting was done anew.
  EXPECT_NE(RasterRgb(raster_, 5, 5), 0u) << "no border";
  // A newer file replaces the entry.
  test::WriteFile(host, MakeBmp(MakeRgbPicture(64, 48, [](int, int) { return 0x405060u; }), {}));
  // The time is set five seconds on explicitly: two writes close together could get the same time
  // on a file system with coarse time stamps.
  std::filesystem::last_write_time(host, time + std::chrono::seconds(5));
  ASSERT_EQ(Load(path, 720, 480, 2, {0, 0}, true), 0);
  EXPECT_EQ(RasterRgb(raster_, 360, 240), 0x405060u);
  // A failure does not disturb the entry, and a missing file is 1 even so.
  std::filesystem::remove(host);
  // The file's existence is checked even when the cache holds a picture for this path; otherwise a
  // deleted background would go on loading.
  EXPECT_EQ(Load(path, 720, 480, 2, {0, 0}, true), 1);
}

// --- samples ---------------------------------------------------------------

TEST(ConvertRasterToSamples, TablesFollowBrightnessContrastAndSaturation) {
  // The rasters are used at the size they are constructed with; just the bytes are filled.
  PageRaster black;
  std::fill(black.data.begin(), black.data.end(), uint8_t{0});
  PageRaster white;
  std::fill(white.data.begin(), white.data.end(), uint8_t{255});
  SampleFrame frame;
  ConvertRasterToSamples(black, 32, 0, 0, frame);
  // A row holds three samples per pixel, Y, Cb and Cr, so element 300 is the luma of pixel 100.
  EXPECT_EQ(frame.Row(100)[300], 32) << "B = 32: luma[0] = 32";
  ConvertRasterToSamples(black, 0, -32, 0, frame);
  EXPECT_EQ(frame.Row(0)[0], 32) << "C = -32: luma[0] = 32";
  // Negative contrast draws both ends towards the middle: black rises from 0 to 32 in the check
  // before, and white falls from 255 to 224 here. The chroma of a grey pixel stays at the neutral
  // 128.
  ConvertRasterToSamples(white, 0, -32, 0, frame);
  EXPECT_EQ(frame.Row(479)[719 * 3], 224) << "C = -32: luma[255] = 224";
  EXPECT_EQ(frame.Row(479)[719 * 3 + 1], 128);
  EXPECT_EQ(frame.Row(479)[719 * 3 + 2], 128);
  ConvertRasterToSamples(white, 0, 0, 0, frame);
  // Neutral settings leave white at 255, so the samples use the full range 0 to 255 and not the
  // narrower video levels. Element 9 is the luma of pixel 3.
  EXPECT_EQ(frame.Row(5)[9], 255) << "identity at 0";
}

// Plain colours worked out by hand: Y = (77 R + 150 G + 29 B + 128) >> 8;
// Cb = (-43 R - 85 G + 128 B + 128) / 256 + 128 and Cr = (128 R - 107 G
// - 21 B + 128) / 256 + 128, truncated and at most 255; chroma is the mean
// of each 2 x 2 group, and saturation S moves it by ((v - 128) S + 64) / 128.
TEST(ConvertRasterToSamples, PlainColoursGiveTheirHandComputedSamples) {
  constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;
  // Columns in pairs: black, white, red, blue, then one red and one blue
  // pixel sharing their chroma.
  const uint32_t columns[10] = {kBlack, kBlack, kWhite, kWhite, kRed, kRed, kBlue, kBlue, kRed, kBlue};
  PageRaster raster;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t rgb = x < 10 ? columns[x] : kBlack;
      uint8_t* p = raster.PixelAt(x, y);
      // The raster stores blue first, so the low byte of 0xRRGGBB goes to p[0]; for kRed just p[2]
      // is 255.
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  struct Case {
    const char* what;
    // Saturation leaves Y alone and scales the distance of the chroma from 128. Red has Cb 86: at
    // +32, (-42 * 32 + 64) / 128 = -10 and 86 becomes 76; at -32, (1344 + 64) / 128 = 11 and it
    // becomes 97. Blue's Cr at +32 gives -576 / 128 = -4.5, cut to -4, so 108 becomes 104.
    int x, saturation;
    int y, cb, cr;
  } cases[] = {
      {"black", 0, 0, 0, 128, 128},
      {"white", 2, 0, 255, 128, 128},
      {"white, saturation +32", 3, 32, 255, 128, 128},
      {"red", 4, 0, 77, 86, 255},  // Cb -10837 / 256 = -42; Cr 32768 / 256 = 128 -> 256 -> 255
      {"red, saturation +32", 5, 32, 77, 76, 255},
      {"red, saturation -32", 4, -32, 77, 97, 224},
      {"blue", 6, 0, 29, 255, 108},  // Cr -5227 / 256 = -20
      {"blue, saturation +32", 7, 32, 29, 255, 104},
      {"blue, saturation -32", 6, -32, 29, 224, 113},
      {"red beside blue", 8, 0, 77, 170, 181},  // (86 + 86 + 255 + 255) / 4, (255 + 255 + 108 + 108) / 4
      {"blue beside red", 9, 0, 29, 170, 181},
  };
  SampleFrame frame;
  // The mixed pair fixes the order of the steps. Red's Cr of 256 is limited to 255 before the mean
  // is taken: (255 + 255 + 108 + 108) / 4 = 181, whereas the unlimited values would give 182.
  for (const Case& c : cases) {
    ConvertRasterToSamples(raster, 0, 0, c.saturation, frame);
    // Rows 10 and 11 form one 2 x 2 group with each column pair, so both must carry the same
    // shared chroma, stored in full for every pixel.
    for (int y : {10, 11}) {
      const int16_t* out = frame.Row(y) + c.x * 3;
      EXPECT_EQ(out[0], c.y) << c.what << " row " << y;
      EXPECT_EQ(out[1], c.cb) << c.what << " row " << y;
      EXPECT_EQ(out[2], c.cr) << c.what << " row " << y;
    }
  }
}

}  // namespace
}  // namespace brambling
