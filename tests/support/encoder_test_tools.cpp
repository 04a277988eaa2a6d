/*
 * Builds each test picture by handing FillFrame a per-pixel function; FillFrame then evens out the
 * chroma of each 2 x 2 group.
 */
#include "support/encoder_test_tools.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brambling::test {

void SmoothFrame(SampleFrame& frame) {
  FillFrame(frame, [](int x, int y) {
    // The waves swing 70 around 128 and the ramp adds a slow slope: at x = 0 the sine is zero and
    // luma is 128 - 18 = 110.
    const double luma = 128 + 70 * std::sin(x / 90.0) * std::cos(y / 70.0) + 0.05 * (x - 360);
    return std::make_tuple(static_cast<int>(std::lround(luma)), 128 + (y - 240) / 5, 128 + (x - 360) / 8);
  });
}

void DetailedFrame(SampleFrame& frame) {
  FillFrame(frame, [](int x, int y) {
    // Rings, fine stripes and hard edges: a photo-like amount of detail.
    const double r = std::hypot(x - 300.0, y - 200.0);
    double luma = 128 + 60 * std::sin(r * r / 900.0) + 30 * std::sin(x * 0.9) * std::sin(y * 0.7);
    // Inverts every fifth diagonal of 24-pixel blocks for hard edges; a luma of 128 becomes about
    // 192.
    if (((x / 24) + (y / 24)) % 5 == 0) luma = 235 - luma / 3;
    luma = std::clamp(luma, 0.0, 255.0);
    return std::make_tuple(static_cast<int>(luma), 128 + static_cast<int>(40 * std::sin(x / 40.0)),
                           128 + static_cast<int>(40 * std::cos(y / 30.0)));
  });
}

void NoiseFrame(SampleFrame& frame, uint32_t seed, int amplitude) {
  uint32_t state = seed;
  auto next = [&state, amplitude] {
    state = state * 1664525u + 1013904223u;
    // The upper 16 bits are scaled to 0..amplitude - 1: amplitude 64 gives 96..159.
    return std::clamp(128 - amplitude / 2 + static_cast<int>(((state >> 16) * static_cast<uint32_t>(amplitude)) >> 16),
                      0, 255);
  };
  FillFrame(frame, [&](int, int) { return std::make_tuple(next(), next(), next()); });
}

void FlatFrame(SampleFrame& frame, int luma) {
  FillFrame(frame, [luma](int, int) { return std::make_tuple(luma, 128, 128); });
}

}  // namespace brambling::test
