// The fast picture routines against their plain references, bit for bit, on
// random pictures and sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "picture/picture_fitting.h"
#include "picture/picture_input.h"
#include "platform/worker_pool.h"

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
    Area actual(c.targetWidth, c.targetHeight, random, false);
    ResamplePicture(source.rows, actual.rows);
    EXPECT_EQ(actual.bytes, expected.bytes)
        << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x" << c.targetHeight;
  }
}

// Black rows pushed as none at all (the padding of a picture) are kept
// once and their target rows written black, into a target that held
// something else: the bytes of the reference on the picture with those rows
// black. Bands of one to twenty black rows, and a resampler used again.
TEST(RowResampler, BlackRowsGiveTheReferenceBytes) {
  std::mt19937 random(7);
  RowResampler resampler;
  for (int round = 0; round < 6; ++round) {
    const int width = 200 + round * 37, height = 150 + round * 23;
    Area source(width, height, random, true);
    std::vector<bool> black(static_cast<std::size_t>(height));
    for (int y = 0; y < height;) {
      const int band = 1 + static_cast<int>(random() % 20);
      const bool none = random() % 2 == 0;
      for (int k = 0; k < band && y < height; ++k, ++y) black[static_cast<std::size_t>(y)] = none;
    }
    for (int y = 0; y < height; ++y)
      if (black[static_cast<std::size_t>(y)]) std::memset(source.rows.Top(y), 0, static_cast<std::size_t>(width) * 3);
    const int targetWidth = 90 + round * 31, targetHeight = 60 + round * 41;
    Area expected(targetWidth, targetHeight, random, false);
    std::fill(expected.bytes.begin(), expected.bytes.end(), uint8_t{0xAB});
    ResamplePictureReference(source.rows, expected.rows);
    Area actual(targetWidth, targetHeight, random, false);
    std::fill(actual.bytes.begin(), actual.bytes.end(), uint8_t{0xAB});
    resampler.Begin(width, height, actual.rows);
    for (int y = 0; y < height; ++y)
      resampler.Push(black[static_cast<std::size_t>(y)] ? nullptr : source.rows.Top(y), 0, width);
    EXPECT_EQ(actual.bytes, expected.bytes) << width << "x" << height << " to " << targetWidth << "x" << targetHeight;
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
  WorkerPool pool(3);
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
    SampleFrame expected, actual, banded;
    ConvertRasterToSamplesReference(raster, c.brightness, c.contrast, c.saturation, expected);
    ConvertRasterToSamples(raster, c.brightness, c.contrast, c.saturation, actual);
    ConvertRasterToSamples(raster, c.brightness, c.contrast, c.saturation, banded, &pool);
    for (int y = 0; y < kFrameHeight; ++y) {
      ASSERT_EQ(0, std::memcmp(expected.Row(y), actual.Row(y), kFrameWidth * 3 * sizeof(int16_t)))
          << c.width << "x" << c.height << " row " << y;
      ASSERT_EQ(0, std::memcmp(expected.Row(y), banded.Row(y), kFrameWidth * 3 * sizeof(int16_t)))
          << c.width << "x" << c.height << " row " << y << " in bands";
    }
    // Sixteen rows at a time, as the encoder's transform takes them.
    std::vector<int16_t> rows(16 * SampleFrame::kStride);
    for (int y0 = 0; y0 < kFrameHeight; y0 += 16) {
      ConvertRasterRowsToSamples(raster, c.brightness, c.contrast, c.saturation, y0, y0 + 16, rows.data());
      ASSERT_EQ(0, std::memcmp(expected.Row(y0), rows.data(), rows.size() * sizeof(int16_t)))
          << c.width << "x" << c.height << " rows from " << y0;
    }
  }
}

// The fitter takes the picture row by row; the whole-picture steps give the
// same bytes: padding either way, both pre-shrinks with a clamped last
// group, borders, and sizes where the edge blend covers everything.
TEST(PictureFitter, MatchesTheWholePictureFittingOnRandomPictures) {
  std::mt19937 random(15);
  struct Case {
    int width, height, targetWidth, targetHeight, aspect, borderX, borderY;
  };
  std::vector<Case> cases = {
      {720, 480, 720, 480, 2, 0, 0},     {720, 480, 720, 480, 3, 21, 13}, {2400, 1500, 720, 480, 2, 12, 8},
      {1280, 800, 720, 480, 3, 75, 50},  {2400, 1800, 97, 61, 2, 0, 0},   {1999, 150, 201, 33, 3, 0, 0},
      {40, 1500, 3, 200, 3, 0, 0},       {2750, 1550, 720, 480, 3, 0, 0}, {3, 2, 720, 480, 2, 30, 20},
      {1, 1, 720, 480, 1, 0, 0},         {500, 500, 720, 480, 3, 0, 0},   {1023, 401, 50, 20, 1, 0, 0},
      {719, 481, 720, 480, 2, 360, 240}, {2050, 2050, 100, 90, 1, 3, 2},  {801, 11, 13, 400, 2, 0, 0},
  };
  std::uniform_int_distribution<int> size(1, 1300), target(1, 400), aspect(1, 3), border(0, 40);
  for (int i = 0; i < 16; ++i)
    cases.push_back(
        {size(random), size(random), target(random), target(random), aspect(random), border(random), border(random)});
  for (const Case& c : cases) {
    std::vector<uint8_t> picture(RasterStride(c.width) * static_cast<std::size_t>(c.height));
    for (std::size_t b = 0; b < picture.size(); ++b)
      picture[b] = (c.width + b) % 3 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(b / 211 % 2 * 255);
    PictureFitter fitter;
    PageRaster actual;
    fitter.Begin(PlanFit(c.width, c.height, c.targetWidth, c.targetHeight, c.aspect, {c.borderX, c.borderY}), actual);
    for (int y = 0; y < c.height; ++y)
      fitter.PushRow(picture.data() + static_cast<std::size_t>(c.height - 1 - y) * RasterStride(c.width));
    fitter.Finish();
    PageRaster expected;
    FitPictureReference(picture, c.width, c.height, c.targetWidth, c.targetHeight, c.aspect, {c.borderX, c.borderY},
                        expected);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.data, expected.data)
        << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight << " aspect " << c.aspect
        << " border " << c.borderX << "," << c.borderY;
  }
}

}  // namespace
}  // namespace brambling
