// The splash picture "LOGO.BMP": an uncompressed 8-bit BMP of at most
// 320 x 200 pixels, shown stretched to 320 x 200.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace brambling {

inline constexpr int kSplashWidth = 320;
inline constexpr int kSplashHeight = 200;

struct SplashPicture {
  int width = 0;  // 0: nothing to show
  int height = 0;
  std::array<uint32_t, 256> palette{};  // 0xRRGGBB
  std::vector<uint8_t> rows;            // width x height indices, top row first
  bool empty() const { return width == 0 || height == 0; }
};

// The file must begin with "BM", have a 40-byte information header with
// compression 0 or 1 and 8 bits per pixel; a palette count of 0 or above 256
// means 256; the rows ((width + 3) / 4 x 4 bytes, bottom row first) follow
// the palette. A picture wider or taller than 320 x 200 is cut to its
// top-left 320 x 200. Anything else unsuitable (another depth, a short
// file) gives an empty picture.
SplashPicture ReadSplashPicture(std::span<const uint8_t> file);

}  // namespace brambling
