#include "edit/splash_picture.h"

#include <algorithm>
#include <cstdlib>

namespace brambling {

namespace {

uint32_t Word32(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Word16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

}  // namespace

SplashPicture ReadSplashPicture(std::span<const uint8_t> file) {
  SplashPicture picture;
  if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') return picture;
  const std::size_t info = kFileHeaderSize;
  const int32_t width = static_cast<int32_t>(Word32(file, info + 4));
  const int32_t height = static_cast<int32_t>(Word32(file, info + 8));
  const uint16_t bitCount = Word16(file, info + 14);
  const uint32_t compression = Word32(file, info + 16);
  uint32_t colours = Word32(file, info + 32);
  if (Word32(file, info) != kInfoHeaderSize || compression > 1 || bitCount != 8) return picture;
  if (width <= 0 || height == 0 || height == INT32_MIN) return picture;
  if (colours == 0 || colours > 256) colours = 256;

  const std::size_t paletteAt = kFileHeaderSize + kInfoHeaderSize;
  if (file.size() < paletteAt + 4 * colours) return picture;
  for (uint32_t i = 0; i < colours; ++i) {
    const std::size_t e = paletteAt + 4 * i;  // blue, green, red, reserved
    picture.palette[i] = uint32_t{file[e + 2]} << 16 | uint32_t{file[e + 1]} << 8 | file[e];
  }

  const bool bottomUp = height > 0;
  const std::size_t fileHeight = static_cast<std::size_t>(std::abs(height));
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const std::size_t rowsAt = paletteAt + 4 * colours;
  if ((file.size() - rowsAt) / stride < fileHeight) return picture;

  picture.width = std::min(width, kSplashWidth);
  picture.height = static_cast<int>(std::min<std::size_t>(fileHeight, kSplashHeight));
  picture.rows.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    // Bottom-up files store the top row last.
    const std::size_t fileRow = bottomUp ? fileHeight - 1 - static_cast<std::size_t>(y) : static_cast<std::size_t>(y);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(rowsAt + fileRow * stride), picture.width,
                picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
  }
  return picture;
}

}  // namespace brambling
