// Fixtures of the picture tests: a temporary folder as the program
// directory, BMP files made field by field, and an independent model of the fitting steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_paths.h"
#include "support/temp_folder.h"

namespace brambling::test {

// A host context whose program directory is the folder.
HostContext PicturesHostContext(const TempFolder& folder);

// RGB 0xRRGGBB pixels, rows top-down.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
RgbPicture MakeRgbPicture(int width, int height, const std::function<uint32_t(int x, int y)>& colour);

struct BmpLayout {
  int bitCount = 24;
  int64_t headerSize = 40;          // biSize; longer headers are padded with zeros
  bool topDown = false;             // negative biHeight
  std::vector<uint32_t> palette{};  // 0xRRGGBB entries written
  int64_t coloursUsed = -1;         // biClrUsed; -1 = palette size
  uint32_t compression = 0;
  int gapBeforePixels = 0;  // junk bytes between palette and pixels (bfOffBits says where)
};

// A BMP of picture: 24 bits stores the colours, palette formats store index
// (the low bits of each pixel value).
std::vector<uint8_t> MakeBmp(const RgbPicture& picture, const BmpLayout& layout);
// Pixel values of an indexed picture mapped through its palette.
RgbPicture ThroughPalette(const RgbPicture& indexes, const std::vector<uint32_t>& palette);

// The fitting steps written out plainly from the description of the loader,
// independent of the loader's code: pad to aspect, pre-shrink, resample,
// border. Result top-down, 0xRRGGBB.
RgbPicture ReferenceFit(const RgbPicture& source, int targetWidth, int targetHeight, int aspectCode, int borderX,
                        int borderY);

}  // namespace brambling::test
