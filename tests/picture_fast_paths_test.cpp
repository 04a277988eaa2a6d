// The fast picture routines against their plain references, bit for bit, on
// random pictures and sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "picture/picture_input.h"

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

TEST(ConvertRasterToSamples, MatchesTheReferenceOnRandomRasters) {
  std::mt19937 random(7);
  struct Case {
    int width, height;
    int brightness, contrast, saturation;
    std::size_t dataBytes;  // 0: the whole raster
  };
  const std::vector<Case> cases = {
      {720, 480, 0, 0, 0, 0},     {720, 480, 32, -32, 32, 0},   {720, 480, -40, 40, -40, 0}, {333, 217, 7, -11, 19, 0},
      {800, 600, -5, 24, -32, 0}, {721, 479, 1, 2, 3, 0},       {0, 0, 0, 0, 0, 0},          {720, 480, 3, 3, 3, 5000},
      {1, 1, -32, 32, 0, 0},      {719, 481, 9, -9, 9, 720 * 3}};
  for (const Case& c : cases) {
    PageRaster raster;
    raster.width = c.width;
    raster.height = c.height;
    raster.data.resize(c.dataBytes ? c.dataBytes : raster.stride() * static_cast<std::size_t>(c.height));
    for (uint8_t& b : raster.data) b = static_cast<uint8_t>(random());
    // Saturated colours reach the ends of the chroma tables.
    for (std::size_t i = 0; i + 2 < raster.data.size() && i < 3000; i += 3) {
      raster.data[i] = i % 2 ? 255 : 0;
      raster.data[i + 1] = 0;
      raster.data[i + 2] = i % 4 ? 0 : 255;
    }
    SampleFrame expected, actual;
    ConvertRasterToSamplesReference(raster, c.brightness, c.contrast, c.saturation, expected);
    ConvertRasterToSamples(raster, c.brightness, c.contrast, c.saturation, actual);
    for (int y = 0; y < kFrameHeight; ++y)
      ASSERT_EQ(0, std::memcmp(expected.Row(y), actual.Row(y), kFrameWidth * 3 * sizeof(int16_t)))
          << c.width << "x" << c.height << " row " << y;
  }
}

}  // namespace
}  // namespace brambling
