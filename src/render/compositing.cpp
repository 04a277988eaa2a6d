#include "render/compositing.h"

#include <algorithm>

#include "render/decorations.h"

namespace brambling {

namespace {

bool IsOpaqueDrawn(uint32_t drawn, uint32_t textKey) {
  const uint32_t key = drawn & kCompareMask;
  return key == textKey || key == kShadowColour;
}

}  // namespace

void CompositeBoxReference(const DrawnView& drawn, const CompositeItem& item, PageRaster& raster,
                           HighlightMask& mask) {
  const ItemRect& b = item.box;
  const uint32_t textKey = item.textColour & kCompareMask;
  const int t = item.transparency;
  for (int r = 0; r < b.height; ++r) {
    for (int c = 0; c < b.width; ++c) {
      const int64_t x = int64_t{b.x} + c;
      const int64_t y = int64_t{b.y} + r;
      if (x < 0 || x >= kFrameWidth || y < 0 || y >= kFrameHeight) continue;
      const uint32_t d = drawn.Row(static_cast<int>(y))[x];
      uint8_t* p = raster.PixelAt(static_cast<int>(x), static_cast<int>(y));
      if (IsOpaqueDrawn(d, textKey)) {
        p[0] = d & 0xFF;
        p[1] = (d >> 8) & 0xFF;
        p[2] = (d >> 16) & 0xFF;
        if (item.button) mask.At(static_cast<int>(x), static_cast<int>(y)) = 1;
        continue;
      }
      for (int k = 0; k < 3; ++k) {  // blue, green, red
        const int dk = (d >> (8 * k)) & 0xFF;
        int v = (dk * t + p[k] * (kOpaque - t)) / kOpaque;
        p[k] = static_cast<uint8_t>(DecorateChannel(v, item.decoration, c, r, b.width, b.height, k));
      }
      if (item.button)
        mask.At(static_cast<int>(x), static_cast<int>(y)) = item.highlightMode == HighlightMode::WholeBox ? 1 : 0;
    }
  }
}

// Rows are walked once; the decoration of the columns between the two side
// bands is the same for the whole row, so it is worked out once per row.
void CompositeBox(const DrawnView& drawn, const CompositeItem& item, PageRaster& raster, HighlightMask& mask) {
  const ItemRect& b = item.box;
  if (b.empty()) return;
  const int c0 = static_cast<int>(std::max<int64_t>(0, -int64_t{b.x}));
  const int c1 = static_cast<int>(std::min<int64_t>(b.width, int64_t{kFrameWidth} - b.x));
  const int r0 = static_cast<int>(std::max<int64_t>(0, -int64_t{b.y}));
  const int r1 = static_cast<int>(std::min<int64_t>(b.height, int64_t{kFrameHeight} - b.y));
  if (c0 >= c1 || r0 >= r1) return;

  const uint32_t textKey = item.textColour & kCompareMask;
  const int t = item.transparency;
  const int u = kOpaque - t;
  const uint8_t backgroundMask = item.highlightMode == HighlightMode::WholeBox ? 1 : 0;
  const bool hasMiddle = b.width > 2 * kDecorationBand;
  const int middleEnd = b.width - kDecorationBand;

  for (int r = r0; r < r1; ++r) {
    const int y = b.y + r;
    // Indexed by page column x = b.x + c.
    const uint32_t* src = drawn.Row(y);
    uint8_t* dst = raster.PixelAt(0, y);
    uint8_t* maskRow = &mask.At(0, y);
    DecorationEffect middle;
    if (hasMiddle) middle = DecorationAt(item.decoration, kDecorationBand, r, b.width, b.height);
    for (int c = c0; c < c1; ++c) {
      const int x = b.x + c;
      const uint32_t d = src[x];
      uint8_t* p = dst + 3 * x;
      if (IsOpaqueDrawn(d, textKey)) {
        p[0] = d & 0xFF;
        p[1] = (d >> 8) & 0xFF;
        p[2] = (d >> 16) & 0xFF;
        if (item.button) maskRow[x] = 1;
        continue;
      }
      const DecorationEffect e = (hasMiddle && c >= kDecorationBand && c < middleEnd)
                                     ? middle
                                     : DecorationAt(item.decoration, c, r, b.width, b.height);
      for (int k = 0; k < 3; ++k) {
        const int v = (static_cast<int>((d >> (8 * k)) & 0xFF) * t + p[k] * u) / kOpaque;
        p[k] = static_cast<uint8_t>(ApplyEffect(e, v, k));
      }
      if (item.button) maskRow[x] = backgroundMask;
    }
  }
}

}  // namespace brambling
