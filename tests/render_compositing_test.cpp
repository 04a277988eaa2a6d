/*
 * Checks how a drawn box is laid over a page raster and its highlight mask. CompositeBox sorts the
 * drawn pixels by colour: those near the text or shadow colour are copied as they are, the rest
 * are blended with the raster by transparency and then decorated. Most tests use flat colours, so
 * an expected pixel can be worked out by hand. The last two hold the quick forms, CompositeBox and
 * DecorationAt with ApplyEffect, equal to the plain ones, CompositeBoxReference and
 * DecorateChannel, so both forms have to change together.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/compositing.h"
#include "render/decorations.h"
#include "support/render_fixtures.h"

namespace brambling {
namespace {

using test::FillRaster;
using test::RgbAt;

// A drawn surface filled with one colour, with single pixels set apart.
struct Drawn {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kFrameWidth * kFrameHeight, 0);
  explicit Drawn(uint32_t rgb) { std::fill(pixels.begin(), pixels.end(), 0xFF000000u | rgb); }
  void Set(int x, int y, uint32_t rgb) { pixels[y * kFrameWidth + x] = 0xFF000000u | rgb; }
  // The view points into pixels, so this Drawn has to outlive it.
  DrawnView view() const { return {pixels.data(), kFrameWidth}; }
};

struct Scene {
  PageRaster raster;
  HighlightMask mask;
  explicit Scene(uint32_t background, uint8_t maskValue = 0) {
    FillRaster(raster, background);
    std::fill(mask.data.begin(), mask.data.end(), maskValue);
  }
};

CompositeItem Box(ItemRect box, int kind, int transparency = kOpaque, uint32_t textColour = 0xF0F0F0) {
  CompositeItem item;
  item.box = box;
  // The decoration word holds the kind from bit 16 up. The low byte stays 0 here; tests that need
  // a width index (bits 0 to 3) or a frame kind (bits 4 to 7) set item.decoration themselves.
  item.decoration = DecodeDecoration(kind << 16);
  item.transparency = transparency;
  item.textColour = textColour;
  return item;
}

// Grey of the box after decoration: channel value of (x, y).
int Grey(const PageRaster& raster, int x, int y) { return raster.PixelAt(x, y)[1]; }

// At T = 1 the first channel is (200 x 1 + 10 x 14) / 15 = 22.67, which must give 22 (0x16);
// rounding would give 0x17.
TEST(Compositing, TransparencyMixesInFifteenths) {
  // Box 0xC86432 over raster 0x0A141E: v = (D x T + R x (15 - T)) / 15, truncating.
  struct Case {
    int t;
    uint32_t expected;
  } cases[] = {
      {0, 0x0A141E},   // the raster as it was
      {1, 0x16191F},   // 340/15, 380/15, 470/15
      {5, 0x492E24},   // 1100/15, 700/15, 550/15
      {8, 0x6F3E28},   // 1670/15, 940/15, 610/15
      {15, 0xC86432},  // the box colour
  };
  for (const Case& c : cases) {
    Scene scene(0x0A141E);
    Drawn drawn(0xC86432);
    CompositeBox(drawn.view(), Box({10, 10, 4, 4}, 0, c.t), scene.raster, scene.mask);
    EXPECT_EQ(RgbAt(scene.raster, 11, 11), c.expected) << "T=" << c.t;
    EXPECT_EQ(RgbAt(scene.raster, 14, 11), 0x0A141Eu) << "outside the box";
  }
}

TEST(Compositing, TextAndShadowPixelsAreCopiedByTheirColourClass) {
  Scene scene(0x102030);
  Drawn drawn(0x808080);
  drawn.Set(1, 1, 0xF3F1F2);  // text colour 0xF0F0F0 but for the two low bits
  drawn.Set(2, 1, 0x212223);  // shadow class 0x202020
  drawn.Set(3, 1, 0x242020);  // neither: background
  drawn.Set(4, 1, 0xF4F0F0);  // neither
  CompositeItem item = Box({0, 0, 40, 10}, static_cast<int>(DecorationKind::LightFrame), 0);
  CompositeBox(drawn.view(), item, scene.raster, scene.mask);
  EXPECT_EQ(RgbAt(scene.raster, 1, 1), 0xF3F1F2u);  // copied as drawn, undecorated
  EXPECT_EQ(RgbAt(scene.raster, 2, 1), 0x212223u);
  EXPECT_EQ(RgbAt(scene.raster, 3, 1), 0x102030u);  // T = 0: the raster shows
  EXPECT_EQ(RgbAt(scene.raster, 4, 1), 0x102030u);
  // Decoration comes after the blend: at T = 0 it is the raster's 0x102030 that is raised by 0x60
  // on each channel, not the drawn 0x808080.
  EXPECT_EQ(RgbAt(scene.raster, 1, 0), 0x708090u);  // frame row: +96 on each channel
}

// The two low bits of each channel are ignored in the match, so 0xF2F1F3 counts as the text colour
// and 0x232122 as the shadow. With the whole background in such a class, neither T = 3 nor the
// corner shading of +64 and -64 may show.
TEST(Compositing, BoxColouredLikeItsTextOrTheShadowIsOpaqueAndUndecorated) {
  for (uint32_t back : {0xF0F0F0u, 0xF2F1F3u, 0x202020u, 0x232122u}) {
    Scene scene(0x102030);
    Drawn drawn(back);
    CompositeBox(drawn.view(), Box({0, 0, 20, 10}, static_cast<int>(DecorationKind::ShadowEdge), 3), scene.raster,
                 scene.mask);
    EXPECT_EQ(RgbAt(scene.raster, 0, 0), back);
    EXPECT_EQ(RgbAt(scene.raster, 19, 9), back);
  }
}

TEST(Decorations, LightFrameShadowEdgeAndGradationsAtEdgesAndCorners) {
  constexpr int kW = 10, kH = 10;
  struct Probe {
    int c, r, expected;
  };
  struct Case {
    DecorationKind kind;
    std::vector<Probe> probes;
  } cases[] = {
      // Two pixels at the sides, one at top and bottom, all +96.
      {DecorationKind::LightFrame,
       {{0, 5, 160},
        {1, 5, 160},
        {2, 5, 64},
        {7, 5, 64},
        {8, 5, 160},
        {9, 5, 160},
        {5, 0, 160},
        {5, 1, 64},
        {5, 8, 64},
        {5, 9, 160},
        {0, 0, 160},
        {9, 9, 160}}},
      // Lit from the top left; the top-left tests win at the mixed corners.
      {DecorationKind::ShadowEdge,
       {{1, 5, 128}, {8, 5, 0}, {5, 0, 128}, {5, 9, 0}, {5, 5, 64}, {0, 9, 128}, {9, 0, 128}, {9, 9, 0}, {2, 8, 64}}},
      // M = 5: +((5 - d) x 64) / 5 inside.
      {DecorationKind::Gradation1,
       {{5, 5, 128}, {5, 4, 115}, {5, 1, 76}, {5, 8, 89}, {5, 0, 128}, {5, 9, 0}, {1, 5, 128}, {8, 5, 0}}},
      // +(d x 64) / 5 inside.
      {DecorationKind::Gradation2, {{5, 5, 64}, {5, 4, 76}, {5, 1, 115}, {5, 8, 102}, {5, 0, 128}, {5, 9, 0}}},
      // Any other kind draws nothing.
      {static_cast<DecorationKind>(7), {{0, 0, 64}, {9, 9, 64}, {5, 5, 64}}},
  };
  for (const Case& c : cases) {
    Scene scene(0);
    // On grey 64, +96 gives 160, +64 gives 128 and -64 lands on 0 without being cut. For
    // Gradation1 in row 4, d = 1 and (5 - 1) x 64 / 5 = 51, so 115; for Gradation2 the same row
    // gets 64 / 5 = 12, so 76.
    Drawn drawn(0x404040);
    CompositeBox(drawn.view(), Box({100, 100, kW, kH}, static_cast<int>(c.kind)), scene.raster, scene.mask);
    for (const Probe& p : c.probes)
      EXPECT_EQ(Grey(scene.raster, 100 + p.c, 100 + p.r), p.expected)
          << "kind " << static_cast<int>(c.kind) << " at " << p.c << "," << p.r;
  }
}

TEST(Decorations, Emphasis3DBandsAndCornerDiagonals) {
  // 12 x 10, width index 2: E = 3. Top and left bands 3 wide, right and
  // bottom 2; corner diagonals: top-left +160, bottom-right -32, others 0.
  Scene scene(0);
  Drawn drawn(0x404040);
  CompositeItem item = Box({0, 0, 12, 10}, 0);
  item.decoration = DecodeDecoration(0x50002);
  CompositeBox(drawn.view(), item, scene.raster, scene.mask);
  // The probes fit distances counted from 0 at the left and top but from 1 at the right and
  // bottom: rx = 12 - c, ry = 10 - r. A pixel is in a band when its distance is below E = 3, which
  // gives columns 0..2 on the left but 10..11 on the right. Equal smallest distances make a
  // diagonal; at (11, 0), r = 0 is less than rx = 1, so the top wins.
  struct Probe {
    int c, r, expected;
  } probes[] = {
      {6, 0, 128},  {6, 2, 128}, {6, 3, 64},               // top band rows 0..2
      {6, 7, 64},   {6, 8, 0},   {6, 9, 0},                // bottom band rows 8..9
      {0, 5, 128},  {2, 5, 128}, {3, 5, 64},               // left band columns 0..2
      {9, 5, 64},   {10, 5, 0},  {11, 5, 0},               // right band columns 10..11
      {0, 0, 224},  {1, 1, 224}, {2, 2, 224}, {3, 3, 64},  // top-left diagonal
      {11, 9, 32},  {10, 8, 32},                           // bottom-right diagonal
      {10, 2, 64},  {11, 1, 64},                           // top-right diagonal (r = rx)
      {2, 8, 64},   {1, 9, 64},                            // bottom-left diagonal (c = ry)
      {11, 0, 128},                                        // nearer edge: the top
  };
  for (const Probe& p : probes) EXPECT_EQ(Grey(scene.raster, p.c, p.r), p.expected) << p.c << "," << p.r;
}

TEST(Decorations, Emphasis3DBevelIsLimitedToHalfTheHeight) {
  Scene scene(0);
  Drawn drawn(0x404040);
  CompositeItem item = Box({0, 0, 60, 10}, 0);
  item.decoration = DecodeDecoration(0x5000F);  // index 15, but h / 2 = 5
  CompositeBox(drawn.view(), item, scene.raster, scene.mask);
  EXPECT_EQ(Grey(scene.raster, 30, 4), 128);
  EXPECT_EQ(Grey(scene.raster, 30, 5), 64);  // bottom band: E - 1 = 4 rows, 6..9
  EXPECT_EQ(Grey(scene.raster, 30, 6), 0);
  EXPECT_EQ(Grey(scene.raster, 4, 5), 128);
  EXPECT_EQ(Grey(scene.raster, 5, 5), 64);
}

TEST(Decorations, ThickFrameReplacesTheBlendedValue) {
  struct Case {
    int frameKind, width;
    uint32_t colour;
  } cases[] = {{2, 2, 0xF04040}, {10, 4, 0xF04040}, {1, 2, 0x0080F0}, {15, 4, 0xF0F0F0}};
  for (const Case& c : cases) {
    // Both ends of the transparency range are tried because the frame has to keep its full colour
    // even at T = 0, where the box itself vanishes.
    for (int t : {0, 15}) {
      Scene scene(0x101010);
      Drawn drawn(0x404040);
      CompositeItem item = Box({5, 5, 20, 12}, 0, t);
      item.decoration = DecodeDecoration(0x60000 | (c.frameKind << 4));
      CompositeBox(drawn.view(), item, scene.raster, scene.mask);
      const uint32_t inside = t == 0 ? 0x101010 : 0x404040;
      // Pairs of pixels on either side of the frame's inner edge, for left, right, top and bottom.
      // With width 2 the right side takes columns 23 and 24, and column 22 is inside.
      EXPECT_EQ(RgbAt(scene.raster, 5 + c.width - 1, 10), c.colour) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 5 + c.width, 10), inside) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 5 + 20 - c.width, 10), c.colour) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 5 + 20 - c.width - 1, 10), inside) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 12, 5 + c.width - 1), c.colour) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 12, 5 + c.width), inside) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 12, 5 + 12 - c.width), c.colour) << c.frameKind;
      EXPECT_EQ(RgbAt(scene.raster, 12, 5 + 12 - c.width - 1), inside) << c.frameKind;
    }
  }
}

TEST(Compositing, MaskCoversTheWholeBoxOrOnlyTheText) {
  for (HighlightMode mode : {HighlightMode::WholeBox, HighlightMode::TextOnly}) {
    Scene scene(0x000080, 1);  // the mask starts as 1 everywhere
    Drawn drawn(0x4080C0);
    drawn.Set(20, 20, 0xF0F0F0);
    drawn.Set(21, 20, 0x202020);
    CompositeItem item = Box({10, 10, 30, 20}, 0);
    item.button = true;
    item.highlightMode = mode;
    CompositeBox(drawn.view(), item, scene.raster, scene.mask);
    // The mask starts as 1, so the 0 expected for TextOnly proves that background pixels are
    // cleared, not just skipped.
    const uint8_t background = mode == HighlightMode::WholeBox ? 1 : 0;
    EXPECT_EQ(scene.mask.At(20, 20), 1);
    EXPECT_EQ(scene.mask.At(21, 20), 1);
    EXPECT_EQ(scene.mask.At(10, 10), background);
    EXPECT_EQ(scene.mask.At(39, 29), background);
    EXPECT_EQ(scene.mask.At(9, 10), 1);  // outside: as the caller left it
    EXPECT_EQ(scene.mask.At(40, 29), 1);
  }
  // Labels never touch the mask.
  Scene scene(0, 7);
  Drawn drawn(0x4080C0);
  CompositeBox(drawn.view(), Box({10, 10, 30, 20}, 0), scene.raster, scene.mask);
  EXPECT_EQ(scene.mask.At(15, 15), 7);
}

TEST(Compositing, BoxesAreCutAtTheFrameEdge) {
  Scene scene(0x000080, 0);
  Drawn drawn(0x4080C0);
  // Only 20 x 10 pixels of this box lie in the 720 x 480 frame. Decoration is still measured on
  // the full 100 x 40, so the cut edge gets no frame.
  CompositeItem item = Box({700, 470, 100, 40}, static_cast<int>(DecorationKind::LightFrame));
  item.button = true;
  CompositeBox(drawn.view(), item, scene.raster, scene.mask);
  EXPECT_EQ(RgbAt(scene.raster, 700, 470), 0xA0E0FFu);  // frame: +96, red clamped
  EXPECT_EQ(RgbAt(scene.raster, 701, 471), 0xA0E0FFu);
  EXPECT_EQ(RgbAt(scene.raster, 702, 471), 0x4080C0u);
  EXPECT_EQ(RgbAt(scene.raster, 719, 479), 0x4080C0u);  // the right and bottom frame lie outside
  EXPECT_EQ(RgbAt(scene.raster, 0, 471), 0x000080u);    // nothing wraps to the next row
  EXPECT_EQ(RgbAt(scene.raster, 699, 479), 0x000080u);
  EXPECT_EQ(scene.mask.At(719, 479), 1);
  EXPECT_EQ(scene.mask.At(0, 0), 0);
  // Left and top of the frame.
  Scene left(0x000080);
  // Columns and rows 0..9 remain: -50 + 60 = 10 and -20 + 30 = 10.
  CompositeBox(drawn.view(), Box({-50, -20, 60, 30}, 0), left.raster, left.mask);
  EXPECT_EQ(RgbAt(left.raster, 0, 0), 0x4080C0u);
  EXPECT_EQ(RgbAt(left.raster, 9, 9), 0x4080C0u);
  EXPECT_EQ(RgbAt(left.raster, 10, 9), 0x000080u);
  EXPECT_EQ(RgbAt(left.raster, 9, 10), 0x000080u);
}

TEST(Compositing, FastFormMatchesThePlainFormBitForBit) {
  std::mt19937 random(1234);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 300; ++round) {
    Drawn drawn(static_cast<uint32_t>(uniform(0, 0xFFFFFF)));
    const uint32_t text = static_cast<uint32_t>(uniform(0, 0xFFFFFF));
    for (int i = 0; i < 400; ++i) {
      // About a quarter of the scattered pixels get the text colour and a quarter a shadow shade;
      // random colours alone would hardly ever fall in either class.
      const int pick = uniform(0, 3);
      drawn.Set(uniform(0, kFrameWidth - 1), uniform(0, kFrameHeight - 1),
                pick == 0 ? text : (pick == 1 ? 0x212121 : static_cast<uint32_t>(uniform(0, 0xFFFFFF))));
    }
    CompositeItem item;
    // Boxes may hang over any frame edge, and sizes from -2 up include empty and negative ones,
    // which both forms must treat alike.
    item.box = {uniform(-40, 700), uniform(-40, 460), uniform(-2, 90), uniform(-2, 60)};
    item.textColour = text;
    item.transparency = uniform(0, 15);
    item.decoration = {uniform(0, 8), uniform(0, 15), uniform(0, 15)};
    item.button = uniform(0, 1) == 1;
    item.highlightMode = uniform(0, 1) ? HighlightMode::TextOnly : HighlightMode::WholeBox;
    Scene fast(static_cast<uint32_t>(uniform(0, 0xFFFFFF)), 5);
    // Copied before either call, so both forms start from the same pixels. The comparison takes in
    // the full raster and mask, so a differing write outside the box fails too.
    Scene plain = fast;
    CompositeBox(drawn.view(), item, fast.raster, fast.mask);
    CompositeBoxReference(drawn.view(), item, plain.raster, plain.mask);
    ASSERT_EQ(fast.raster.data, plain.raster.data) << "round " << round;
    ASSERT_EQ(fast.mask.data, plain.mask.data) << "round " << round;
  }
}

TEST(Decorations, EffectFormMatchesThePerChannelForm) {
  for (int kind = 0; kind <= 7; ++kind)
    for (int index : {0, 3, 15}) {
      const Decoration d{kind, index, index};
      // A height of 1 makes the halved height 0, and in boxes this small the edges overlap; 0 and
      // 255 push results against the clamp. The channel k goes to both forms because a thick
      // frame's colour differs by channel.
      for (int w : {1, 2, 5, 40})
        for (int h : {1, 2, 3, 9, 40})
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
              for (int v : {0, 100, 255})
                for (int k = 0; k < 3; ++k)
                  ASSERT_EQ(ApplyEffect(DecorationAt(d, c, r, w, h), v, k), DecorateChannel(v, d, c, r, w, h, k))
                      << kind << " " << c << "," << r << " " << w << "x" << h;
    }
}

}  // namespace
}  // namespace brambling
