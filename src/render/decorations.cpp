#include "render/decorations.h"

#include <algorithm>
#include <cstdlib>

namespace brambling {

// The frame-kind list of the item dialogs: "細線-…" for kind k, "太線-…" for k + 8.
const FrameColour kFrameColours[8] = {
    //  red green blue
    {160, 160, 160},  // 0 灰色
    {0, 128, 240},    // 1 青
    {240, 64, 64},    // 2 赤
    {240, 128, 240},  // 3 ﾋﾟﾝｸ
    {0, 240, 128},    // 4 緑
    {128, 240, 240},  // 5 水色
    {240, 240, 128},  // 6 黄
    {240, 240, 240},  // 7 白
};

namespace {

uint8_t FrameChannel(const FrameColour& f, int channel) {
  return channel == 0 ? f.blue : (channel == 1 ? f.green : f.red);
}

bool OnThickFrame(int frameKind, int c, int r, int w, int h) {
  if (frameKind < 8) return c <= 1 || r <= 1 || c >= w - 2 || r >= h - 2;
  return c <= 3 || r <= 3 || c >= w - 4 || r >= h - 4;
}

int Emphasis3DDelta(int widthIndex, int c, int r, int w, int h) {
  const int e = std::min(widthIndex + 1, h / 2);
  const int rx = w - c;  // 1 at the right edge
  const int ry = h - r;  // 1 at the bottom edge
  int v = 0;
  if (e > c) {
    if (c == r) {
      v += 96;
    } else {
      v += 64;
      if ((e > r && c > r) || (e > ry && ry < c)) v -= 64;
    }
  }
  if (e > rx) {
    if (ry == rx) {
      v += 32;
    } else {
      v -= 64;
      if ((e > r && rx > r) || (e > ry && ry < rx)) v += 64;
    }
  }
  if (e > r) {
    v += 64;
    if ((e > c && c < r) || (e > rx && r > rx)) v -= 64;
  }
  if (e > ry) {
    v -= 64;
    if ((e > c && c < ry) || (e > rx && ry > rx)) v += 64;
  }
  return v;
}

// In 64 bits: a box may be up to 2^30 rows high, and d x 64 of such a box
// does not fit an int.
int GradationInside(bool second, int r, int h) {
  const int64_t m = h / 2;
  if (m == 0) return 0;
  const int64_t d = std::abs(int64_t{r} - m);
  return static_cast<int>(second ? (d * 64) / m : ((m - d) * 64) / m);
}

}  // namespace

int DecorateChannel(int v, const Decoration& decoration, int c, int r, int w, int h, int channel) {
  switch (static_cast<DecorationKind>(decoration.kind)) {
    case DecorationKind::None: break;
    case DecorationKind::LightFrame:
      if (c <= 1 || r == 0 || c >= w - 2 || r >= h - 1) v += 96;
      break;
    case DecorationKind::ShadowEdge:
      if (c <= 1 || r == 0) {
        v += 64;
      } else if (c >= w - 2 || r >= h - 1) {
        v -= 64;
      }
      break;
    case DecorationKind::Gradation1:
    case DecorationKind::Gradation2:
      if (c <= 1 || r == 0) {
        v += 64;
      } else if (c >= w - 2 || r == h - 1) {
        v -= 64;
      } else {
        v += GradationInside(decoration.kind == static_cast<int>(DecorationKind::Gradation2), r, h);
      }
      break;
    case DecorationKind::Emphasis3D: v += Emphasis3DDelta(decoration.widthIndex, c, r, w, h); break;
    case DecorationKind::ThickFrame:
      if (OnThickFrame(decoration.frameKind, c, r, w, h))
        v = FrameChannel(kFrameColours[decoration.frameKind % 8], channel);
      break;
    default: break;
  }
  return std::clamp(v, 0, 255);
}

int DecorationBand(const Decoration& decoration, int h) {
  switch (static_cast<DecorationKind>(decoration.kind)) {
    case DecorationKind::LightFrame:
    case DecorationKind::ShadowEdge:
    case DecorationKind::Gradation1:
    case DecorationKind::Gradation2: return 2;
    case DecorationKind::ThickFrame: return decoration.frameKind < 8 ? 2 : 4;
    case DecorationKind::Emphasis3D: return std::max(0, std::min(decoration.widthIndex + 1, h / 2));
    default: return 0;
  }
}

DecorationEffect DecorationAt(const Decoration& decoration, int c, int r, int w, int h) {
  DecorationEffect e;
  switch (static_cast<DecorationKind>(decoration.kind)) {
    case DecorationKind::LightFrame:
      if (c <= 1 || r == 0 || c >= w - 2 || r >= h - 1) e.delta = 96;
      break;
    case DecorationKind::ShadowEdge:
      if (c <= 1 || r == 0) {
        e.delta = 64;
      } else if (c >= w - 2 || r >= h - 1) {
        e.delta = -64;
      }
      break;
    case DecorationKind::Gradation1:
    case DecorationKind::Gradation2:
      if (c <= 1 || r == 0) {
        e.delta = 64;
      } else if (c >= w - 2 || r == h - 1) {
        e.delta = -64;
      } else {
        e.delta = GradationInside(decoration.kind == static_cast<int>(DecorationKind::Gradation2), r, h);
      }
      break;
    case DecorationKind::Emphasis3D: e.delta = Emphasis3DDelta(decoration.widthIndex, c, r, w, h); break;
    case DecorationKind::ThickFrame:
      if (OnThickFrame(decoration.frameKind, c, r, w, h)) {
        const FrameColour& f = kFrameColours[decoration.frameKind % 8];
        e.replace = true;
        e.colour = (uint32_t{f.red} << 16) | (uint32_t{f.green} << 8) | f.blue;
      }
      break;
    default: break;
  }
  return e;
}

}  // namespace brambling
