// The working buffers of one frame: the true-colour raster the renderer and
// the picture loader draw into, the highlight mask, and the encoder's samples.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brambling {

inline constexpr int kFrameWidth = 720;
inline constexpr int kFrameHeight = 480;

inline constexpr std::size_t RasterStride(int width) {
  return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

// Blue, green, red; rows bottom-up (stored row r is picture line height-1-r);
// stride = width x 3 rounded up to a multiple of 4. Holds a decoded picture
// at its own size while loading; exactly 720 x 480 afterwards.
struct PageRaster {
  int width = kFrameWidth;
  int height = kFrameHeight;
  std::vector<uint8_t> data = std::vector<uint8_t>(RasterStride(kFrameWidth) * kFrameHeight);

  std::size_t stride() const { return RasterStride(width); }
  // Pixel at page coordinates (x right, y down).
  uint8_t* PixelAt(int x, int y) { return data.data() + static_cast<std::size_t>(height - 1 - y) * stride() + x * 3; }
  const uint8_t* PixelAt(int x, int y) const {
    return data.data() + static_cast<std::size_t>(height - 1 - y) * stride() + x * 3;
  }
};

// One byte per pixel, rows bottom-up like the raster; bit 0 = highlight.
struct HighlightMask {
  std::vector<uint8_t> data = std::vector<uint8_t>(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  uint8_t& At(int x, int y) { return data[static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameWidth + x]; }
  uint8_t At(int x, int y) const { return data[static_cast<std::size_t>(kFrameHeight - 1 - y) * kFrameWidth + x]; }
  void Clear() { std::fill(data.begin(), data.end(), uint8_t{0}); }
};

// Y, Cb, Cr per pixel (0..255), rows top-down, stride 2,160 samples; each
// 2 x 2 group (even x, even y) carries the same Cb and Cr.
struct SampleFrame {
  static constexpr std::size_t kStride = kFrameWidth * 3;
  std::vector<int16_t> samples = std::vector<int16_t>(kStride * kFrameHeight);
  int16_t* Row(int y) { return samples.data() + static_cast<std::size_t>(y) * kStride; }
  const int16_t* Row(int y) const { return samples.data() + static_cast<std::size_t>(y) * kStride; }
};

}  // namespace brambling
