// Studio-range Y'CbCr of one colour matrix changed into BT.601's, on the
// 4:2:0 planes of a scaled picture: the scaler then works in the film's own
// matrix at the film's size, and only the 720 x 480 picture changes matrix,
// without a trip through RGB (which would clip colours outside its cube).
//
// The change is the 3 x 3 matrix of the two Y'PbPr spaces on the samples
// as they stand (same primaries; no gamma): the colour differences of the
// new matrix depend on the old ones alone, so the chroma planes change at
// their own resolution; the luma takes the colour differences at its own
// position (4:2:0 as MPEG-2 sites it: a chroma sample beside the even luma
// column, midway between two luma rows; bilinear between the samples, the
// picture's edge repeated). Fixed point with 19 fractional bits at most,
// rounded once, clamped to 16..235 (luma) and 16..240 (chroma): within
// 0.5 + 1/256 of the exact value of every sample. Each picture is changed
// alone, the same whichever thread changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct AVFrame;

namespace brambling::film_codec {

// A Y'CbCr matrix by its luma weights of red and blue.
struct LumaWeights {
  double kr = 0.299;
  double kb = 0.114;
};
// "bt601", "bt709", "bt2020", "smpte240m", "fcc"; nothing for others.
std::optional<LumaWeights> LumaWeightsOf(const std::string& matrix);

// The change of studio-range samples from one matrix into another, as the
// real coefficients of code values: y' = y + lumaCb (cb - 128) + lumaCr
// (cr - 128); cb' - 128 = cbCb (cb - 128) + cbCr (cr - 128); likewise cr'.
struct StudioMatrixChange {
  double lumaCb = 0, lumaCr = 0;
  double cbCb = 1, cbCr = 0;
  double crCb = 0, crCr = 1;
};
StudioMatrixChange StudioMatrixChangeOf(LumaWeights from, LumaWeights to);

// The same coefficients in fixed point of 16 fractional bits.
struct FixedMatrixChange {
  int32_t lumaCb = 0, lumaCr = 0;
  int32_t cbCb = 1 << 16, cbCr = 0;
  int32_t crCb = 0, crCr = 1 << 16;
};

// The samples within a rectangle of a frame (even offsets and sizes).
struct PlaneBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ColourMatrixConversion {
 public:
  // box: where the picture lies in the frames it is given.
  ColourMatrixConversion(LumaWeights from, LumaWeights to, PlaneBox box);

  // Changes the yuv420p samples of frame within the box in place (the
  // frame must be writable, the box inside it).
  void Convert(AVFrame& frame) const;
  // The same on bare planes (strides in bytes).
  void ConvertPlanes(uint8_t* luma, int lumaStride, uint8_t* cb, uint8_t* cr, int chromaStride, int width,
                     int height) const;

 private:
  PlaneBox box_;
  FixedMatrixChange fixed_;
};

}  // namespace brambling::film_codec
