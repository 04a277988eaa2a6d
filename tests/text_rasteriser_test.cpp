#include "platform/text_rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/project.h"

namespace brambling {
namespace {

constexpr const char* kTexts[] = {
    "\x83\x7b\x83\x5e\x83\x93\x31 Chapter",  // ボタン1 Chapter
    "Mg Il WWW_",
    "\xB6\xC0\xB6\xC5 \x93\xf1\x8d\x73\x96\xda",  // ｶﾀｶﾅ 二行目
    "<",
};

struct Placement {
  int x, y;
  SurfaceRect clip;
};
constexpr Placement kPlacements[] = {
    {20, 20, {10, 10, 600, 200}},
    {-7, 300, {0, 290, 200, 40}},     // starts left of the surface
    {650, 455, {600, 450, 120, 30}},  // runs past the right and bottom edges
    {100, 100, {105, 108, 40, 9}},    // a small clip inside the line
};

// Copying a line drawn once must set exactly the pixels drawing it there sets.
TEST(TextSurface, CopiedLinesSetTheSamePixelsAsDrawnOnes) {
  TextSurface cached;
  TextSurface direct;
  direct.SetLineCache(false);
  for (int face = 0; face < 4; ++face)
    for (int size : {8, 12, 22, 28, 40, 72})
      for (int style = 0; style < 4; ++style) {
        TextFont font{BuiltInFontName(face), size, (style & 1) != 0, (style & 2) != 0};
        cached.SetFont(font);
        direct.SetFont(font);
        for (const char* text : kTexts) {
          cached.FillRect({0, 0, 720, 480}, 0x102030);
          direct.FillRect({0, 0, 720, 480}, 0x102030);
          for (const Placement& p : kPlacements) {
            cached.DrawTextLine(text, p.x, p.y, 0xF0F0F0, p.clip);
            direct.DrawTextLine(text, p.x, p.y, 0xF0F0F0, p.clip);
          }
          for (int y = 0; y < TextSurface::kHeight; ++y) {
            if (std::memcmp(cached.Row(y), direct.Row(y), TextSurface::kWidth * 4) == 0) continue;
            for (int x = 0; x < TextSurface::kWidth; ++x)
              ASSERT_EQ(cached.PixelAt(x, y), direct.PixelAt(x, y))
                  << "face " << face << " size " << size << " style " << style << " '" << text << "' at " << x << ","
                  << y;
          }
        }
      }
}

// What a surface draws and measures for each font and text: its pixels
// after each line, the cell and the advance.
struct Drawn {
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<int> metrics;
  bool operator==(const Drawn&) const = default;
};

Drawn DrawEvery(bool lineCache) {
  TextSurface surface;
  surface.SetLineCache(lineCache);
  Drawn drawn;
  // Sizes no other test uses, so that this test's first surface fits them.
  for (int face = 0; face < 4; ++face)
    for (int size : {13, 29, 71})
      for (int style = 0; style < 4; ++style) {
        surface.SetFont({BuiltInFontName(face), size, (style & 1) != 0, (style & 2) != 0});
        const TextSurface::CellMetrics cell = surface.CurrentCell();
        drawn.metrics.insert(drawn.metrics.end(), {cell.ascent, cell.descent, cell.averageWidth});
        for (const char* text : kTexts) {
          drawn.metrics.push_back(surface.LineAdvance(text));
          surface.FillRect({0, 0, 720, 480}, 0x102030);
          surface.DrawTextLine(text, 20, 30, 0xF0F0F0, {0, 0, 720, 480});
          std::vector<uint32_t> pixels;
          for (int y = 0; y < TextSurface::kHeight; ++y)
            pixels.insert(pixels.end(), surface.Row(y), surface.Row(y) + TextSurface::kWidth);
          drawn.pixels.push_back(std::move(pixels));
        }
      }
  return drawn;
}

// The fonts fitted and the lines drawn on one thread serve the surfaces of
// every other: another thread's surface, copying the lines or drawing them
// with its own font engines, sets the pixels and measures the cells the
// first one did.
TEST(TextSurface, ASurfaceOnAnotherThreadDrawsAndMeasuresAsTheFirst) {
  const Drawn first = DrawEvery(false);
  Drawn copied, drawnAgain;
  std::thread other([&] {
    copied = DrawEvery(true);
    drawnAgain = DrawEvery(false);
  });
  other.join();
  EXPECT_TRUE(copied == first);
  EXPECT_TRUE(drawnAgain == first);
}

TEST(TextSurface, GlyphPixelsAreTheTextColourOnly) {
  TextSurface surface;
  surface.SetLineCache(false);
  // 72 is past the sizes drawn from glyph bitmaps: filled as outlines.
  for (int size : {40, 72}) {
    surface.FillRect({0, 0, 720, 480}, 0x000000);
    surface.SetFont({BuiltInFontName(0), size, true, true});
    surface.DrawTextLine(kTexts[0], 10, 10, 0x3366CC, {0, 0, 720, 480});
    std::set<uint32_t> colours;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 720; ++x) colours.insert(surface.PixelAt(x, y));
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0x3366CC})) << size;
  }
}

// A font is made with its character cell (ascent + descent) as high as
// the size and an average character width of half the size, so the glyphs
// of a line stay inside the s rows below its top and lines stacked s apart
// do not overlap.
TEST(TextSurface, CellHeightIsTheSizeAndAverageWidthHalfOfIt) {
  TextSurface surface;
  surface.SetLineCache(false);
  const char* text = "Mgjy|_\x8a\xbf\x8e\x9a\xb1";  // Mgjy|_漢字ｱ
  for (int face = 0; face < 4; ++face)
    for (int size : {8, 9, 12, 20, 28, 30, 40, 72}) {
      SCOPED_TRACE(testing::Message() << "face " << face << " size " << size);
      surface.SetFont({BuiltInFontName(face), size, false, false});
      const TextSurface::CellMetrics cell = surface.CurrentCell();
      EXPECT_LE(cell.ascent + cell.descent, size);
      EXPECT_GE(cell.ascent + cell.descent, size - 2);
      EXPECT_EQ(cell.averageWidth, size / 2);
      surface.FillRect({0, 0, 720, 480}, 0x000000);
      surface.DrawTextLine(text, 10, 100, 0xFFFFFF, {0, 0, 720, 480});
      int top = 480, bottom = -1;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 720; ++x)
          if (surface.PixelAt(x, y) != 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      ASSERT_GE(bottom, 0);
      // Hinting may take a descender one row past the cell's metric edge.
      EXPECT_GE(top, 100);
      EXPECT_LE(bottom, 100 + size);
    }
}

}  // namespace
}  // namespace brambling
