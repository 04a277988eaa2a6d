// The picture a player shows: the decoded video with the subpicture mixed
// over it. Each subpicture pixel value (background 0, pattern 1, emphasis
// 1 and 2) has a palette colour and a contrast, from the unit's own display
// control; inside the rectangle of the highlighted button the button's
// colour set (selection or action part of the PCI colour table) gives them
// instead. Colours are entries of the 16-colour palette of the program
// chain. Contrast k mixes (k + 1) / 16 of the colour into the video, and
// 0 leaves the video as it is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "preview/subpicture_decoder.h"
#include "preview/video_decoder.h"

namespace brambling {

// Program chain palette entries as libdvdread gives them: 0x00YYCrCb.
using PgcPalette = std::array<uint32_t, 16>;

// The selected or activated button as the player shows it.
struct HighlightArea {
  bool shown = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive, frame pixels
  // The colour set part: bits 31..16 the colours of pixel values 3, 2, 1,
  // 0 (four bits each), bits 15..0 their contrasts in the same order.
  uint32_t colours = 0;
  bool Contains(int x, int y) const { return shown && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  int ColourOf(int value) const { return static_cast<int>(colours >> (16 + 4 * value)) & 0xF; }
  int ContrastOf(int value) const { return static_cast<int>(colours >> (4 * value)) & 0xF; }
};

enum class DisplayAspect { FourByThree, SixteenByNine };

// Y, Cb, Cr for every pixel (4:4:4), rows top-down.
struct ShownPicture {
  int width = 0;
  int height = 0;
  DisplayAspect aspect = DisplayAspect::FourByThree;
  std::vector<uint8_t> y, cb, cr;
  std::size_t At(int x, int yy) const { return static_cast<std::size_t>(yy) * width + x; }
  // Width on a square-pixel screen at the picture's height (640 or 853 for
  // 480 lines).
  int DisplayWidth() const;
};

// Mixes one sample: contrast 0 keeps video, 15 gives colour.
inline int MixSample(int video, int colour, int contrast) {
  const int weight = contrast == 0 ? 0 : contrast + 1;
  return (video * (16 - weight) + colour * weight + 8) >> 4;
}

// video null: black. subpicture may be null or not shown.
void ComposePicture(const VideoPicture* video, const SubpictureBitmap* subpicture, const PgcPalette& palette,
                    const HighlightArea& highlight, DisplayAspect aspect, ShownPicture& out);

// How samples map to red, green, blue.
enum class SampleRange {
  Full,    // 0..255, the inverse of the conversion this system's encoder uses
  Studio,  // ITU-R BT.601 16..235 (chroma 16..240), as a television reads them
};

// Red, green, blue bytes, rows top-down, width x 3 per row.
std::vector<uint8_t> ToRgb(const ShownPicture& picture, SampleRange range);
void SampleToRgb(int y, int cb, int cr, SampleRange range, uint8_t rgb[3]);

}  // namespace brambling
