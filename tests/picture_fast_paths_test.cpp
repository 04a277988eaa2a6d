// The fast picture routines against their plain references, bit for bit, on
// random pictures and sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "encode/picture_input.h"

namespace brambling {
namespace {

struct Area {
  std::vector<uint8_t> bytes;
  PixelRows rows;
  Area(int width, int height, std::mt19937& random, bool fill) {
    const std::size_t stride = RasterStride(width);
    bytes.assign(stride * static_cast<std::size_t>(height), 0);
    if (fill)
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    rows = PixelRows{bytes.data(), width, height, stride};
  }
};

TEST(ResamplePicture, MatchesTheReferenceOnRandomPicturesAndSizes) {
  std::mt19937 random(20261218);
  struct Case {
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
  };
  std::vector<Case> cases = {{720, 480, 660, 440}, {720, 480, 720, 480}, {333, 217, 690, 461}, {1, 1, 5, 7},
                             {3, 2, 720, 480},     {5, 5, 4, 4},         {2400, 1800, 97, 61}, {40, 1500, 3, 200},
                             {801, 603, 1, 1},     {6, 400, 300, 6}};
  std::uniform_int_distribution<int> size(1, 900);
  for (int i = 0; i < 12; ++i) cases.push_back({size(random), size(random), size(random), size(random)});
  // Smooth pictures as well as noise: sums near the ends of 0..255 and
  // negative lobes both occur.
  for (const Case& c : cases) {
    Area source(c.sourceWidth, c.sourceHeight, random, true);
    if (c.sourceWidth % 2)
      for (std::size_t b = 0; b < source.bytes.size(); ++b) source.bytes[b] = static_cast<uint8_t>(b / 97 % 2 * 255);
    Area expected(c.targetWidth, c.targetHeight, random, false);
    ResamplePictureReference(source.rows, expected.rows);
    for (int threads : {1, 3, 8}) {
      Area actual(c.targetWidth, c.targetHeight, random, false);
      ResamplePicture(source.rows, actual.rows, threads);
      EXPECT_EQ(actual.bytes, expected.bytes) << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth
                                              << "x" << c.targetHeight << " with " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace brambling
