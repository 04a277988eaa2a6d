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

#include "playback/playback_state.h"
#include "preview/subpicture_decoder.h"
#include "preview/video_decoder.h"

namespace brambling {

// Program chain palette entries as libdvdread gives them: 0x00YYCrCb.
using PgcPalette = std::array<uint32_t, 16>;

// Mixes one sample: contrast 0 keeps video, 15 gives colour.
inline int MixSample(int video, int colour, int contrast) {
  const int weight = contrast == 0 ? 0 : contrast + 1;
  return (video * (16 - weight) + colour * weight + 8) >> 4;
}

// video null: black. subpicture may be null or not shown.
void ComposePicture(const VideoPicture* video, const SubpictureBitmap* subpicture, const PgcPalette& palette,
                    const HighlightArea& highlight, DisplayAspect aspect, ShownPicture& out);

}  // namespace brambling
