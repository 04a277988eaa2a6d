// The change of a scaled film picture's samples from its own colour matrix
// into BT.601, against the exact value computed here by way of R'G'B'.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "film_codec/av_handles.h"
#include "film_codec/colour_matrix.h"

namespace brambling::film_codec {
namespace {

// Studio-range Y'CbCr of matrix from into matrix to through R'G'B' that
// nothing clips (an independent way to the same 3 x 3 matrix).
std::array<double, 3> Exact(LumaWeights from, LumaWeights to, double y, double cb, double cr) {
  const double e = (y - 16) / 219, pb = (cb - 128) / 224, pr = (cr - 128) / 224;
  const double r = e + 2 * (1 - from.kr) * pr;
  const double b = e + 2 * (1 - from.kb) * pb;
  const double g = (e - from.kr * r - from.kb * b) / (1 - from.kr - from.kb);
  const double luma = to.kr * r + (1 - to.kr - to.kb) * g + to.kb * b;
  return {16 + 219 * luma, 128 + 224 * (b - luma) / (2 * (1 - to.kb)), 128 + 224 * (r - luma) / (2 * (1 - to.kr))};
}

struct Planes {
  int width, height;
  std::vector<uint8_t> y, cb, cr;
  Planes(int w, int h) : width(w), height(h), y(size_t(w) * h), cb(size_t(w / 2) * (h / 2)), cr(cb.size()) {}
  void Convert(const ColourMatrixConversion& conversion) {
    conversion.ConvertPlanes(y.data(), width, cb.data(), cr.data(), width / 2, width, height);
  }
  // The chroma plane's value at luma (x, y): chroma (i, j) sits at luma
  // (2i, 2j + 0.5), bilinear between the samples, the edge repeated.
  double ChromaAt(const std::vector<uint8_t>& plane, int x, int y) const {
    const int cw = width / 2, ch = height / 2;
    const double cx = x / 2.0, cy = (y - 0.5) / 2.0;
    const int i = static_cast<int>(std::floor(cx)), j = static_cast<int>(std::floor(cy));
    const double fx = cx - i, fy = cy - j;
    const auto at = [&](int a, int b) {
      return double(plane[size_t(std::clamp(b, 0, ch - 1)) * cw + size_t(std::clamp(a, 0, cw - 1))]);
    };
    return (1 - fy) * ((1 - fx) * at(i, j) + fx * at(i + 1, j)) +
           fy * ((1 - fx) * at(i, j + 1) + fx * at(i + 1, j + 1));
  }
};

const LumaWeights kBt601 = *LumaWeightsOf("bt601");
const LumaWeights kBt709 = *LumaWeightsOf("bt709");

TEST(FilmColourMatrix, EverySampleIsWithinHalfACodeOfTheExactChangeClampedToStudioRange) {
  for (const char* matrix : {"bt709", "bt2020", "smpte240m", "fcc"}) {
    SCOPED_TRACE(matrix);
    const LumaWeights from = *LumaWeightsOf(matrix);
    // Odd chroma sizes, and samples over the whole byte (beyond studio
    // range and beyond R'G'B').
    Planes planes(46, 30);
    std::mt19937 random(7);
    for (auto* plane : {&planes.y, &planes.cb, &planes.cr}) {
      for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(random());
    }
    const Planes before = planes;
    planes.Convert(ColourMatrixConversion(from, kBt601, {}));
    constexpr double kWithin = 0.5 + 1.0 / 256;
    for (int y = 0; y < planes.height; ++y) {
      for (int x = 0; x < planes.width; ++x) {
        const std::array<double, 3> exact = Exact(from, kBt601, before.y[size_t(y) * planes.width + x],
                                                  before.ChromaAt(before.cb, x, y), before.ChromaAt(before.cr, x, y));
        EXPECT_NEAR(planes.y[size_t(y) * planes.width + x], std::clamp(exact[0], 16.0, 235.0), kWithin)
            << x << "," << y;
      }
    }
    for (int j = 0; j < planes.height / 2; ++j) {
      for (int i = 0; i < planes.width / 2; ++i) {
        const size_t at = size_t(j) * (planes.width / 2) + i;
        // The colour differences of the new matrix need no luma.
        const std::array<double, 3> exact = Exact(from, kBt601, 128, before.cb[at], before.cr[at]);
        EXPECT_NEAR(planes.cb[at], std::clamp(exact[1], 16.0, 240.0), kWithin) << i << "," << j;
        EXPECT_NEAR(planes.cr[at], std::clamp(exact[2], 16.0, 240.0), kWithin) << i << "," << j;
      }
    }
  }
}

TEST(FilmColourMatrix, SeventyFivePercentBarsOfBt709BecomeThoseOfBt601) {
  // The bars' studio codes in each matrix, as their tables give them.
  const struct {
    const char* bar;
    std::array<int, 3> bt709, bt601;
  } cases[] = {
      {"white", {180, 128, 128}, {180, 128, 128}}, {"yellow", {168, 44, 136}, {162, 44, 142}},
      {"cyan", {145, 147, 44}, {131, 156, 44}},    {"green", {133, 63, 52}, {112, 72, 58}},
      {"magenta", {63, 193, 204}, {84, 184, 198}}, {"red", {51, 109, 212}, {65, 100, 212}},
      {"blue", {28, 212, 120}, {35, 212, 114}},    {"black", {16, 128, 128}, {16, 128, 128}},
  };
  const ColourMatrixConversion conversion(kBt709, kBt601, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    Planes planes(8, 4);
    std::fill(planes.y.begin(), planes.y.end(), c.bt709[0]);
    std::fill(planes.cb.begin(), planes.cb.end(), c.bt709[1]);
    std::fill(planes.cr.begin(), planes.cr.end(), c.bt709[2]);
    planes.Convert(conversion);
    // (the tables' codes are rounded in both matrices)
    for (const uint8_t y : planes.y) EXPECT_NEAR(y, c.bt601[0], 1);
    for (const uint8_t cb : planes.cb) EXPECT_NEAR(cb, c.bt601[1], 1);
    for (const uint8_t cr : planes.cr) EXPECT_NEAR(cr, c.bt601[2], 1);
  }
}

TEST(FilmColourMatrix, OnlyThePictureBoxChangesAndItsEdgeIsItsOwn) {
  // A pillarboxed picture in its frame: the black beside it stays, and the
  // picture changes as it would alone (its edge repeated, never the box's
  // black taken in).
  const PlaneBox box{90, 2, 540, 476};
  FrameHandle frame = NewFrame();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 720;
  frame->height = 480;
  ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  Planes alone(box.width, box.height);
  std::mt19937 random(3);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 720; ++x) {
      const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      const uint8_t sample = inside ? static_cast<uint8_t>(random()) : 16;
      frame->data[0][y * frame->linesize[0] + x] = sample;
      if (inside) alone.y[size_t(y - box.y) * box.width + (x - box.x)] = sample;
    }
  }
  for (int j = 0; j < 240; ++j) {
    for (int i = 0; i < 360; ++i) {
      const bool inside =
          i >= box.x / 2 && i < (box.x + box.width) / 2 && j >= box.y / 2 && j < (box.y + box.height) / 2;
      const uint8_t cb = inside ? static_cast<uint8_t>(random()) : 128;
      const uint8_t cr = inside ? static_cast<uint8_t>(random()) : 128;
      frame->data[1][j * frame->linesize[1] + i] = cb;
      frame->data[2][j * frame->linesize[2] + i] = cr;
      if (inside) {
        alone.cb[size_t(j - box.y / 2) * (box.width / 2) + (i - box.x / 2)] = cb;
        alone.cr[size_t(j - box.y / 2) * (box.width / 2) + (i - box.x / 2)] = cr;
      }
    }
  }
  const ColourMatrixConversion conversion(kBt709, kBt601, box);
  conversion.Convert(*frame);
  alone.Convert(ColourMatrixConversion(kBt709, kBt601, {}));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 720; ++x) {
      const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      const uint8_t expected = inside ? alone.y[size_t(y - box.y) * box.width + (x - box.x)] : 16;
      ASSERT_EQ(frame->data[0][y * frame->linesize[0] + x], expected) << x << "," << y;
    }
  }
  for (int j = 0; j < 240; ++j) {
    for (int i = 0; i < 360; ++i) {
      const bool inside =
          i >= box.x / 2 && i < (box.x + box.width) / 2 && j >= box.y / 2 && j < (box.y + box.height) / 2;
      const size_t at = inside ? size_t(j - box.y / 2) * (box.width / 2) + (i - box.x / 2) : 0;
      ASSERT_EQ(frame->data[1][j * frame->linesize[1] + i], inside ? alone.cb[at] : 128) << i << "," << j;
      ASSERT_EQ(frame->data[2][j * frame->linesize[2] + i], inside ? alone.cr[at] : 128) << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace brambling::film_codec
