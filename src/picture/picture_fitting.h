// Fitting a decoded picture to its target: black padding to the aspect, the
// whole-factor pre-shrink of large pictures, resampling inside the TV
// border. The fitter takes the picture row by row from the top as a decoder
// hands it over, keeping only the few rows the next target rows reach, so a
// large JPEG never has to be held whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/aspect_code.h"
#include "base/frame_buffers.h"

namespace brambling {

struct PictureBorder {
  int x = 0;  // overscanMarginX
  int y = 0;  // overscanMargin
};

// Rows of a bottom-up BGR picture, addressed by picture line from the top.
struct PixelRows {
  uint8_t* data;
  int width;
  int height;
  std::size_t stride;
  uint8_t* Top(int y) const { return data + static_cast<std::size_t>(height - 1 - y) * stride; }
};

// The steps for one picture, from its size and the target.
struct FitPlan {
  int sourceWidth = 0;
  int sourceHeight = 0;
  // After padding to the aspect: the picture at padLeft, padAbove.
  int paddedWidth = 0;
  int paddedHeight = 0;
  int padLeft = 0;
  int padAbove = 0;
  // Pre-shrink factors (1: none) and the size after them.
  int shrinkX = 1;
  int shrinkY = 1;
  int shrunkWidth = 0;
  int shrunkHeight = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  int borderX = 0;  // kept within the target: one column and row of picture remain
  int borderY = 0;
  int innerWidth() const { return targetWidth - 2 * borderX; }
  int innerHeight() const { return targetHeight - 2 * borderY; }
};

// aspectCode 1 square, 2 = 4:3, other 16:9. Sizes of at least 1.
FitPlan PlanFit(int width, int height, int targetWidth, int targetHeight, int aspectCode, PictureBorder border);

// Bicubic resampling that takes its source row by row from the top and
// writes each target row as soon as the source rows it reaches are in.
class RowResampler {
 public:
  // dst: the target area (its size is the target size).
  void Begin(int sourceWidth, int sourceHeight, const PixelRows& dst);
  // The next source row: `count` pixels at column `offset` (blue, green,
  // red), black elsewhere; null for an all-black row.
  void Push(const uint8_t* bgr, int offset, int count);
  int rowsPushed() const { return pushed_; }

  struct SamplePosition {
    int whole;                  // x or y: source pixel
    int fraction;               // fx or fy: 1/256 pixel
    std::array<float, 4> taps;  // weights of pixels whole - 1 ... whole + 2
  };

 private:
  static constexpr int kSlots = 8;  // source rows kept: a target row reaches four
  const float* Row(int y) const { return rows_.data() + static_cast<std::size_t>(y & (kSlots - 1)) * rowStride_; }
  // Whether source row y (one of those kept) was pushed as all black.
  bool Black(int y) const { return black_[static_cast<std::size_t>(y & (kSlots - 1))]; }
  int LastRowNeeded(int j) const;
  // count pixels of bgr at column offset as floats, zeros elsewhere.
  void FillRow(float* row, const uint8_t* bgr, int offset, int count) const;
  void WriteTargetRow(int j);

  int width_ = 0;
  int height_ = 0;
  PixelRows dst_{};
  std::vector<SamplePosition> columns_, targetRows_;
  std::size_t rowStride_ = 0;  // three values a pixel and a spare one for four-lane loads
  std::vector<float> rows_;    // source values, exact integers
  std::array<bool, kSlots> black_{};
  int pushed_ = 0;
  int nextTarget_ = 0;
};

// The whole fitting, fed row by row from the top.
class PictureFitter {
 public:
  // out becomes the target size, black, with the fitted picture once every
  // source row is in.
  void Begin(const FitPlan& plan, PageRaster& out);
  // The next source row: sourceWidth pixels, blue, green, red.
  void PushRow(const uint8_t* bgr);
  // Pushes the black rows below the picture; call after the last row.
  void Finish();

 private:
  void PushPaddedRow(const uint8_t* bgr);  // null: a black row
  void PushShrunkRow(const uint8_t* bgr, int offset, int count);

  FitPlan plan_;
  RowResampler resampler_;
  int paddedRows_ = 0;  // padded rows pushed
  std::vector<uint8_t> padded_;
  std::vector<uint8_t> shrunk_;
  // Vertical pre-shrink: the sums of the rows of the group being read.
  std::vector<uint32_t> sums_;
  std::vector<uint8_t> averaged_;
};

// The plain computations the fast ones match byte for byte: the whole
// picture resampled at once, and the whole fitting of a picture held in
// raster form (bottom-up rows, raster stride), which is overwritten.
void ResamplePictureReference(const PixelRows& src, const PixelRows& dst);
void FitPictureReference(std::vector<uint8_t>& picture, int width, int height, int targetWidth, int targetHeight,
                         int aspectCode, PictureBorder border, PageRaster& out);

// A whole picture through the RowResampler.
void ResamplePicture(const PixelRows& src, const PixelRows& dst);

}  // namespace brambling
