// The fast path of the colour conversion: two whole frame rows at once.
#pragma once

#include <cstdint>

#include "base/frame_buffers.h"

namespace brambling {

// Brightness, contrast and saturation, each already within -32 .. +32.
struct SampleFormulas {
  int brightness = 0;
  int contrast = 0;
  int saturation = 0;
};

// Frame rows y (top) and y + 1 (bottom), y even, each 720 pixels of blue,
// green, red, into kFrameWidth x 3 samples each: the values of the plain
// conversion, the chroma of each 2 x 2 group averaged. false (nothing
// written) where the processor lacks the instructions.
bool ConvertFullRowPair(const uint8_t* top, const uint8_t* bottom, int16_t* topOut, int16_t* bottomOut,
                        const SampleFormulas& formulas);

}  // namespace brambling
