// Test frames of the encoder tests.
#pragma once

#include <cstdint>

#include "base/frame_buffers.h"

namespace brambling::test {

// Fills a frame from a function of (x, y) returning {Y, Cb, Cr}; chroma is
// then made equal over each 2 x 2 group (the top-left pixel's value), as
// the colour conversion leaves it.
template <typename F>
void FillFrame(SampleFrame& frame, F&& sample) {
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const auto [luma, cb, cr] = sample(x, y);
      int16_t* p = frame.Row(y) + 3 * x;
      p[0] = static_cast<int16_t>(luma);
      p[1] = static_cast<int16_t>(cb);
      p[2] = static_cast<int16_t>(cr);
    }
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const int16_t* top = frame.Row(y & ~1) + 3 * (x & ~1);
      int16_t* p = frame.Row(y) + 3 * x;
      p[1] = top[1];
      p[2] = top[2];
    }
}

// Test pictures: smooth gradients, a detailed pattern, uniform noise,
// flat grey.
void SmoothFrame(SampleFrame& frame);
void DetailedFrame(SampleFrame& frame);
// Noise: every sample uniform in 128 +- amplitude / 2 (0..255 for 256).
void NoiseFrame(SampleFrame& frame, uint32_t seed, int amplitude = 256);
void FlatFrame(SampleFrame& frame, int luma);

}  // namespace brambling::test
