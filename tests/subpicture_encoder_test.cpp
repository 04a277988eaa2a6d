#include "encode/subpicture_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "support/encoder_test_tools.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;

constexpr int kEncodedLines = 476;

// Page line of the i-th encoded line (top field first).
int LineOfIndex(int i) { return i < 238 ? 2 + 2 * i : 3 + 2 * (i - 238); }

// A line that encodes into `size` bytes: 2 (no pattern pixel) or 3..362
// (t = size - 2 alternating pattern pixels from x = 0 on).
void SetLineSize(HighlightMask& mask, int y, int size) {
  for (int x = 0; x < kFrameWidth; ++x) mask.At(x, y) = 0;
  for (int t = 0; t < size - 2; ++t) mask.At(2 * t, y) = 1;
}

// A mask whose pixel data is exactly `bytes` long (952 ... 476 x 362).
HighlightMask MaskWithPixelData(std::size_t bytes) {
  HighlightMask mask;
  std::size_t extra = bytes - 2 * kEncodedLines;
  for (int i = 0; i < kEncodedLines && extra > 0; ++i) {
    const std::size_t lineExtra = std::min<std::size_t>(extra, 360);
    SetLineSize(mask, LineOfIndex(i), static_cast<int>(lineExtra) + 2);
    extra -= lineExtra;
  }
  return mask;
}

std::vector<uint8_t> LineBytes(const HighlightMask& mask, int y) {
  std::vector<uint8_t> out;
  EncodeSubpictureLine(mask, y, out);
  return out;
}

// Decodes the unit with spuunmux (dvdauthor) and returns the pattern
// pixels of lines 2..477 (720 x 476, 1 = pattern). The unit's own pattern
// contrast is 0, which decoders skip as invisible, so a copy with the
// pattern contrast raised to 15 is decoded.
std::vector<uint8_t> DecodeWithSpuunmux(const SubpictureUnit& unit, std::string* failure) {
  SubpictureUnit visible = unit;
  visible.bytes[unit.pixelDataSize + 13] = 0xF0;  // SET_CONTR: pattern 15, background 0
  SubpicturePacks packs;
  PackSubpictureUnit(visible, packs);
  TempFolder folder;
  const std::string input = folder.File("menu.vob");
  WriteFile(input, {packs.bytes.data(), packs.bytes.size()});
  const auto run = RunCommand("cd " + ShellQuote(folder.path()) +
                              " && spuunmux -o sp menu.vob && convert sp00000.png "
                              "-alpha extract -depth 8 gray:alpha.raw");
  const auto xml = ReadFile(folder.File("sp.xml"));
  const std::string script(xml.begin(), xml.end());
  if (run.exitCode != 0 || script.find("xoffset=\"0\" yoffset=\"2\"") == std::string::npos) {
    *failure = "spuunmux: " + run.err + script;
    return {};
  }
  std::vector<uint8_t> alpha = ReadFile(folder.File("alpha.raw"));
  if (alpha.size() != 720u * 476u) {
    *failure = "decoded image of " + std::to_string(alpha.size()) + " bytes";
    return {};
  }
  for (auto& a : alpha) a = a >= 128 ? 1 : 0;
  return alpha;
}

void ExpectDecodesToMask(const HighlightMask& mask, const char* what) {
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(mask, unit, packs), 0);
  std::string failure;
  const auto pixels = DecodeWithSpuunmux(unit, &failure);
  ASSERT_FALSE(pixels.empty()) << what << ": " << failure;
  int wrong = 0;
  for (int y = 2; y <= 477; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const int expected = mask.At(x, y) & 1;
      if (pixels[static_cast<std::size_t>(y - 2) * kFrameWidth + x] != expected && ++wrong <= 5)
        ADD_FAILURE() << what << ": pixel x " << x << " line " << y << " decoded " << int(pixels[(y - 2) * 720 + x]);
    }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(SubpictureEncoder, SpuunmuxGivesBackBoxHighlights) {
  HighlightMask mask;
  // Menu-button boxes in a column, a link-button row at the bottom edge,
  // one box touching the right edge and one covering lines 0..5.
  auto box = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) mask.At(x, y) = 1;
  };
  for (int i = 0; i < 6; ++i) box(60, 60 + i * 50, 299, 99 + i * 50);
  box(400, 430, 519, 479);
  box(560, 430, 719, 479);
  box(600, 0, 719, 5);
  ExpectDecodesToMask(mask, "boxes");
}

TEST(SubpictureEncoder, SpuunmuxGivesBackTextOnlyHighlights) {
  HighlightMask mask;
  // Glyph-like pixels: strokes and dots of varying runs inside button areas,
  // which makes many short runs and a unit of several packs.
  std::mt19937 random(42);
  for (int b = 0; b < 8; ++b) {
    const int x0 = 40 + (b % 2) * 340, y0 = 40 + (b / 2) * 100;
    for (int y = y0; y < y0 + 40; ++y)
      for (int x = x0; x < x0 + 300; ++x)
        if ((x / 3 + y / 5) % 4 == 0 || random() % 7 == 0) mask.At(x, y) = 0x01;
  }
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(mask, unit, packs), 0);
  EXPECT_GT(packs.count, 3);
  ExpectDecodesToMask(mask, "text pixels");
}

TEST(SubpictureEncoder, AllZeroMaskIsOnePackOf980ByteUnit) {
  HighlightMask mask;
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(mask, unit, packs), 0);
  EXPECT_EQ(unit.pixelDataSize, 952u);
  EXPECT_EQ(unit.topFieldSize, 476u);
  ASSERT_EQ(unit.bytes.size(), 980u);
  for (std::size_t i = 4; i < 956; ++i) ASSERT_EQ(unit.bytes[i], 0) << i;
  const std::vector<uint8_t> head = {0x03, 0xD4, 0x03, 0xBC};
  EXPECT_EQ(std::vector<uint8_t>(unit.bytes.begin(), unit.bytes.begin() + 4), head);
  const std::vector<uint8_t> control = {0x00, 0x00, 0x03, 0xBC, 0x03, 0x32, 0x10, 0x04, 0xFF, 0x00, 0x05, 0x00,
                                        0x02, 0xCF, 0x00, 0x21, 0xDD, 0x06, 0x00, 0x04, 0x01, 0xE0, 0x00, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(unit.bytes.begin() + 956, unit.bytes.end()), control);

  ASSERT_EQ(packs.count, 1);
  ASSERT_EQ(packs.bytes.size(), 2048u);
  const std::vector<uint8_t> packHead = {
      0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8,  // pack header
      0x00, 0x00, 0x01, 0xBD, 0x03, 0xE0, 0x81, 0x81, 0x08, 0x21, 0x00, 0x01, 0x2E, 0xED,  // PES, PTS 6006
      0x1E, 0x60, 0x3A, 0x20, 0x03, 0xD4, 0x03, 0xBC};
  EXPECT_EQ(std::vector<uint8_t>(packs.bytes.begin(), packs.bytes.begin() + 36), packHead);
  EXPECT_EQ(0, std::memcmp(packs.bytes.data() + 36, unit.bytes.data() + 4, 976));
  EXPECT_EQ(GetBe32(packs.bytes.data() + 1012), 0x000001BEu);
  EXPECT_EQ(GetBe16(packs.bytes.data() + 1016), 2048u - 1012 - 6);
  for (std::size_t i = 1018; i < 2048; ++i) ASSERT_EQ(packs.bytes[i], 0xFF) << i;
}

TEST(SubpictureEncoder, LineCodes) {
  HighlightMask mask;
  // 300 background pixels, then 420 pattern pixels up to x = 719.
  for (int x = 300; x < 720; ++x) mask.At(x, 10) = 1;
  EXPECT_EQ(LineBytes(mask, 10), (std::vector<uint8_t>{0x03, 0xFC, 0x0B, 0x40, 0x3F, 0xD0, 0x29, 0x50}));
  // One pattern pixel at x = 719 ends the line without the 00 00 code.
  mask.At(719, 12) = 1;
  // (719 background pixels are 255 + 255 + 209.)
  EXPECT_EQ(LineBytes(mask, 12), (std::vector<uint8_t>{0x03, 0xFC, 0x03, 0xFC, 0x03, 0x44, 0x50}));
  // Runs of each width, then the rest-of-line code after the padding nibble.
  for (int x = 0; x < 3; ++x) mask.At(x, 14) = 1;     // 3 x 1: 4 bits
  for (int x = 7; x < 22; ++x) mask.At(x, 14) = 1;    // 4 x 0, 15 x 1: 8 bits
  for (int x = 85; x < 341; ++x) mask.At(x, 14) = 1;  // 63 x 0, 256 x 1 = 255 + 1
  EXPECT_EQ(LineBytes(mask, 14), (std::vector<uint8_t>{0xD1, 0x03, 0xD0, 0xFC, 0x03, 0xFD, 0x50, 0x00, 0x00}));
  EXPECT_EQ(LineBytes(mask, 16), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST(SubpictureEncoder, LinesOutsideTheDisplayAreaAreNotEncoded) {
  HighlightMask marked;
  for (int y : {0, 1, 478, 479})
    for (int x = 0; x < 720; x += 3) marked.At(x, y) = 1;
  SubpictureUnit unit, empty;
  ASSERT_EQ(BuildSubpictureUnit(marked, unit), 0);
  ASSERT_EQ(BuildSubpictureUnit(HighlightMask{}, empty), 0);
  EXPECT_EQ(unit.bytes, empty.bytes);
}

TEST(SubpictureEncoder, SizeLimitIsCheckedBeforeEachLine) {
  // 64,000 bytes before the last line: that line is still encoded.
  HighlightMask atLimit;
  for (int i = 0; i < 175; ++i) SetLineSize(atLimit, LineOfIndex(i), 362);
  SetLineSize(atLimit, LineOfIndex(175), 52);
  SetLineSize(atLimit, LineOfIndex(475), 362);
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(atLimit, unit, packs), 0);
  EXPECT_EQ(unit.pixelDataSize, 64000u + 362u);
  EXPECT_EQ(GetBe16(unit.bytes.data()), 64000u + 362u + 28u);
  EXPECT_EQ(packs.count, 32);

  // One byte more before the last line: failure, no packs.
  HighlightMask overLimit = atLimit;
  SetLineSize(overLimit, LineOfIndex(175), 53);
  EXPECT_EQ(EncodeHighlightPattern(overLimit, unit, packs), 1);
  EXPECT_EQ(packs.count, 0);
  EXPECT_TRUE(packs.bytes.empty());

  // Every pixel alternating: far too large.
  HighlightMask busy;
  for (int y = 0; y < 480; ++y) SetLineSize(busy, y, 362);
  EXPECT_EQ(EncodeHighlightPattern(busy, unit, packs), 1);
}

struct PackCase {
  std::size_t pixelData;
  int packs;
  std::size_t lastPayload;  // bytes of the unit in the last pack
  int tail;                 // -1 none, 0 zero bytes, else padding packet
};

class PackBoundaries : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackBoundaries, PacksCarryTheWholeUnit) {
  const PackCase c = GetParam();
  SubpictureUnit unit;
  SubpicturePacks packs;
  ASSERT_EQ(EncodeHighlightPattern(MaskWithPixelData(c.pixelData), unit, packs), 0);
  ASSERT_EQ(unit.pixelDataSize, c.pixelData);
  ASSERT_EQ(packs.count, c.packs);
  ASSERT_EQ(packs.bytes.size(), static_cast<std::size_t>(c.packs) * 2048);
  std::vector<uint8_t> joined;
  for (int i = 0; i < packs.count; ++i) {
    const uint8_t* p = packs.Pack(i);
    ASSERT_EQ(GetBe32(p), 0x000001BAu);
    ASSERT_EQ(GetBe32(p + 14), 0x000001BDu);
    const std::size_t length = GetBe16(p + 18);
    const std::size_t head = i == 0 ? 36 : 24;
    const std::size_t payload = length - (i == 0 ? 16 : 4);
    EXPECT_EQ(p[head - 1 - (i == 0 ? 4 : 0)], 0x20) << "substream, pack " << i;
    if (i == 0) joined.insert(joined.end(), p + 32, p + 36);
    joined.insert(joined.end(), p + head, p + head + payload);
    if (i + 1 < packs.count) {
      EXPECT_EQ(head + payload, 2048u) << "pack " << i;
      continue;
    }
    EXPECT_EQ(payload, c.lastPayload);
    const std::size_t used = head + payload;
    if (c.tail < 0) {
      EXPECT_EQ(used, 2048u);
    } else if (c.tail == 0) {
      for (std::size_t j = used; j < 2048; ++j) EXPECT_EQ(p[j], 0) << j;
    } else {
      EXPECT_EQ(GetBe32(p + used), 0x000001BEu);
      EXPECT_EQ(GetBe16(p + used + 4), 2048 - used - 6);
      for (std::size_t j = used + 6; j < 2048; ++j) EXPECT_EQ(p[j], 0xFF) << j;
    }
  }
  EXPECT_EQ(joined, unit.bytes);
}

INSTANTIATE_TEST_SUITE_P(SubpictureEncoder, PackBoundaries,
                         ::testing::Values(PackCase{952, 1, 976, 1},     // the all-zero mask
                                           PackCase{1988, 1, 2012, -1},  // fills the first pack exactly
                                           PackCase{1989, 2, 1, 1},      // one byte into a second pack
                                           PackCase{4003, 2, 2015, 1},   // 9 bytes left: padding packet
                                           PackCase{4006, 2, 2018, 1},   // 6 left: padding of length 0
                                           PackCase{4007, 2, 2019, 0},   // 5 left: zero bytes
                                           PackCase{4008, 2, 2020, 0},   // 4 left: zero bytes
                                           PackCase{4012, 2, 2024, -1},  // second pack full
                                           PackCase{4013, 3, 1, 1}));

}  // namespace
}  // namespace brambling
