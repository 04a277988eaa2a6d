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

void CompositeBoxReference(const DrawnView& drawn, const CompositeItem& item, PageRaster& raster, HighlightMask& mask) {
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

namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One background or text pixel; returns whether it was text or shadow.
inline bool MergePixel(uint32_t d, uint8_t* p, const DecorationEffect& e, int t, uint32_t textKey) {
  if (IsOpaqueDrawn(d, textKey)) {
    p[0] = d & 0xFF;
    p[1] = (d >> 8) & 0xFF;
    p[2] = (d >> 16) & 0xFF;
    return true;
  }
  if (e.replace) {
    p[0] = e.colour & 0xFF;
    p[1] = (e.colour >> 8) & 0xFF;
    p[2] = (e.colour >> 16) & 0xFF;
    return false;
  }
  // Unsigned: every term is at least 0, and the division is cheaper so.
  const unsigned tu = static_cast<unsigned>(t);
  const unsigned u = kOpaque - tu;
  p[0] = Clamp255(static_cast<int>(((d & 0xFF) * tu + p[0] * u) / 15u) + e.delta);
  p[1] = Clamp255(static_cast<int>((((d >> 8) & 0xFF) * tu + p[1] * u) / 15u) + e.delta);
  p[2] = Clamp255(static_cast<int>((((d >> 16) & 0xFF) * tu + p[2] * u) / 15u) + e.delta);
  return false;
}

}  // namespace

// Rows are walked once. Between the decoration's side bands the effect is
// the same for the whole row, so it is worked out once per row there.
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
  const uint8_t backgroundMask = item.highlightMode == HighlightMode::WholeBox ? 1 : 0;
  int band = DecorationBand(item.decoration, b.height);
  if (b.width <= 2 * band) band = b.width;  // no middle: every column is worked out alone
  // Column spans: left band [c0, m0), middle [m0, m1), right band [m1, c1).
  const int m0 = std::clamp(band, c0, c1);
  const int m1 = std::clamp(b.width - band, m0, c1);

  for (int r = r0; r < r1; ++r) {
    const int y = b.y + r;
    // Indexed by page column x = b.x + c.
    const uint32_t* src = drawn.Row(y);
    uint8_t* dst = raster.PixelAt(0, y);
    uint8_t* maskRow = &mask.At(0, y);
    auto merge = [&](int c, const DecorationEffect& e) {
      const int x = b.x + c;
      const bool text = MergePixel(src[x], dst + 3 * x, e, t, textKey);
      if (item.button) maskRow[x] = text ? 1 : backgroundMask;
    };
    for (int c = c0; c < m0; ++c) merge(c, DecorationAt(item.decoration, c, r, b.width, b.height));
    if (m0 < m1) {
      // One effect for the whole span; over a plain background the drawn
      // and the raster pixel repeat, and so does the result.
      const DecorationEffect middle = DecorationAt(item.decoration, band, r, b.width, b.height);
      uint64_t lastKey = ~uint64_t{0};
      uint8_t last[3] = {0, 0, 0};
      for (int c = m0; c < m1; ++c) {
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
        const uint64_t key = (uint64_t{d & 0xFFFFFF} << 24) | (uint64_t{p[2]} << 16) | (uint64_t{p[1]} << 8) | p[0];
        if (key != lastKey) {
          MergePixel(d, p, middle, t, textKey);
          lastKey = key;
          last[0] = p[0];
          last[1] = p[1];
          last[2] = p[2];
        } else {
          p[0] = last[0];
          p[1] = last[1];
          p[2] = last[2];
        }
        if (item.button) maskRow[x] = backgroundMask;
      }
    }
    for (int c = m1; c < c1; ++c) merge(c, DecorationAt(item.decoration, c, r, b.width, b.height));
  }
}

}  // namespace brambling
