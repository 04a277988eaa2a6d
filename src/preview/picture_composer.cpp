#include "preview/picture_composer.h"

#include <algorithm>

namespace brambling {

namespace {

constexpr int kFrameWidthOut = 720;
constexpr int kNtscLines = 480;

// Black as a player's decoder puts it out.
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

// Which video column a frame column shows: 704- and 352-wide pictures fill
// the middle 704 columns, other widths are scaled to the whole frame.
int SourceColumn(int x, int videoWidth) {
  if (videoWidth == kFrameWidthOut) return x;
  if (videoWidth == 704 || videoWidth == 352) {
    const int active = x - 8;
    if (active < 0 || active >= 704) return -1;
    return active * videoWidth / 704;
  }
  return x * videoWidth / kFrameWidthOut;
}

}  // namespace

void ComposePicture(const VideoPicture* video, const SubpictureBitmap* subpicture, const PgcPalette& palette,
                    const HighlightArea& highlight, DisplayAspect aspect, ShownPicture& out) {
  const bool haveVideo = video && video->width > 0 && video->height > 0;
  const int lines = !haveVideo ? kNtscLines : video->height <= 288 ? video->height * 2 : video->height;
  const int rowScale = haveVideo && video->height <= 288 ? 2 : 1;
  out.width = kFrameWidthOut;
  out.height = lines;
  out.aspect = aspect;
  const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
  out.y.assign(count, kBlackLuma);
  out.cb.assign(count, kNeutralChroma);
  out.cr.assign(count, kNeutralChroma);
  if (haveVideo) {
    for (int x = 0, row = 0; row < lines; ++row) {
      const int vy = row / rowScale;
      const uint8_t* luma = video->y.data() + static_cast<std::size_t>(vy) * video->width;
      for (x = 0; x < out.width; ++x) {
        const int vx = SourceColumn(x, video->width);
        if (vx < 0) continue;
        const std::size_t at = out.At(x, row);
        out.y[at] = luma[vx];
        out.cb[at] = video->CbAt(vx, vy);
        out.cr[at] = video->CrAt(vx, vy);
      }
    }
  }
  if (!subpicture || !subpicture->shown) return;
  const int top = std::max(subpicture->y, 0);
  const int bottom = std::min(subpicture->y + subpicture->height, out.height);
  const int left = std::max(subpicture->x, 0);
  const int right = std::min(subpicture->x + subpicture->width, out.width);
  for (int row = top; row < bottom; ++row) {
    for (int x = left; x < right; ++x) {
      const int value = subpicture->ValueAt(x, row);
      int colour, contrast;
      if (highlight.Contains(x, row)) {
        colour = highlight.ColourOf(value);
        contrast = highlight.ContrastOf(value);
      } else {
        colour = subpicture->colour[value];
        contrast = subpicture->contrast[value];
      }
      if (contrast == 0) continue;
      const uint32_t entry = palette[static_cast<std::size_t>(colour)];
      const std::size_t at = out.At(x, row);
      out.y[at] = static_cast<uint8_t>(MixSample(out.y[at], (entry >> 16) & 0xFF, contrast));
      out.cr[at] = static_cast<uint8_t>(MixSample(out.cr[at], (entry >> 8) & 0xFF, contrast));
      out.cb[at] = static_cast<uint8_t>(MixSample(out.cb[at], entry & 0xFF, contrast));
    }
  }
}

}  // namespace brambling
