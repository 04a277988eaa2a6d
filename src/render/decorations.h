// The seven box decorations, applied to the blended background pixels of a
// label or button box (text and shadow pixels are never decorated).
#pragma once

#include <cstdint>

#include "render/appearance.h"

namespace brambling {

struct FrameColour {
  uint8_t red, green, blue;
};
// Frame kind k uses entry k mod 8; kinds 0-7 draw 2 pixels, 8-15 4 pixels.
extern const FrameColour kFrameColours[8];

// Reference: channel value v (after blending) of the pixel at column c, row
// r of a w x h box, channel 0 blue, 1 green, 2 red; result in 0..255.
int DecorateChannel(int v, const Decoration& decoration, int c, int r, int w, int h, int channel);

// The same decoration as one effect for all three channels: either a
// replacement colour (ThickFrame) or an amount added to every channel
// before the clamp.
struct DecorationEffect {
  bool replace = false;
  int delta = 0;
  uint32_t colour = 0;  // 0x00RRGGBB when replace
};
DecorationEffect DecorationAt(const Decoration& decoration, int c, int r, int w, int h);

// Width of the side bands of a decoration on a box h high: every column c
// with band <= c < w - band gets, row by row, the effect of column band.
int DecorationBand(const Decoration& decoration, int h);

inline int ApplyEffect(const DecorationEffect& e, int v, int channel) {
  if (e.replace) return (e.colour >> (8 * channel)) & 0xFF;
  v += e.delta;
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace brambling
