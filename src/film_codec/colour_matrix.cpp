#include "film_codec/colour_matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace brambling::film_codec {

namespace {

constexpr int kChromaBits = 16;
// The luma's colour difference is 3:1 between two chroma rows and 1:1
// between two chroma columns: eight parts of kChromaBits.
constexpr int kLumaBits = kChromaBits + 3;

int32_t Fixed(double coefficient) { return static_cast<int32_t>(std::lround(coefficient * (1 << kChromaBits))); }

// The kernels are built for AVX2 beside the baseline and chosen as the
// program starts; integer sums alike, so the samples are the same either way.

// One chroma row of count samples changed in place; the luma's change at
// every luma column beside it into lumaChange (2 x count values, twice the
// change: an even column on its chroma sample, an odd one midway to the
// next, the last one repeating the edge); here: count + 1 values to work in.
__attribute__((target_clones("avx2", "default"))) void ChangeChromaRow(const FixedMatrixChange& k, uint8_t* cb,
                                                                       uint8_t* cr, int32_t* lumaChange, int count,
                                                                       int32_t* __restrict here) {
  constexpr int32_t kHalf = 1 << (kChromaBits - 1);
  for (int i = 0; i < count; ++i) {
    const int32_t u = cb[i] - 128;
    const int32_t v = cr[i] - 128;
    here[i] = k.lumaCb * u + k.lumaCr * v;
    cb[i] = static_cast<uint8_t>(std::clamp(128 + ((k.cbCb * u + k.cbCr * v + kHalf) >> kChromaBits), 16, 240));
    cr[i] = static_cast<uint8_t>(std::clamp(128 + ((k.crCb * u + k.crCr * v + kHalf) >> kChromaBits), 16, 240));
  }
  here[count] = here[count - 1];
  for (int i = 0; i < count; ++i) {
    lumaChange[2 * i] = 2 * here[i];
    lumaChange[2 * i + 1] = here[i] + here[i + 1];
  }
}

// One luma row of width samples, from the luma's change along the chroma
// row beside it (near) and the next one on its other side (far): 3 to 1.
__attribute__((target_clones("avx2", "default"))) void ChangeLumaRow(const int32_t* near, const int32_t* far,
                                                                     uint8_t* row, int width) {
  constexpr int32_t kHalf = 1 << (kLumaBits - 1);
  for (int x = 0; x < width; ++x) {
    // (a change of a few dozen codes at most)
    const auto step = static_cast<int16_t>((3 * near[x] + far[x] + kHalf) >> kLumaBits);
    row[x] = static_cast<uint8_t>(std::clamp<int16_t>(static_cast<int16_t>(row[x] + step), 16, 235));
  }
}

struct YPbPr {
  double y, pb, pr;
};

// Normalised Y'PbPr of the matrix from into the matrix to, of the same R'G'B'.
YPbPr Change(LumaWeights from, LumaWeights to, YPbPr in) {
  const double kgFrom = 1 - from.kr - from.kb;
  const double r = in.y + 2 * (1 - from.kr) * in.pr;
  const double b = in.y + 2 * (1 - from.kb) * in.pb;
  const double g = in.y - (2 * from.kr * (1 - from.kr) * in.pr + 2 * from.kb * (1 - from.kb) * in.pb) / kgFrom;
  const double y = to.kr * r + (1 - to.kr - to.kb) * g + to.kb * b;
  return {y, (b - y) / (2 * (1 - to.kb)), (r - y) / (2 * (1 - to.kr))};
}

}  // namespace

std::optional<LumaWeights> LumaWeightsOf(const std::string& matrix) {
  if (matrix == "bt601") return LumaWeights{0.299, 0.114};
  if (matrix == "bt709") return LumaWeights{0.2126, 0.0722};
  if (matrix == "bt2020") return LumaWeights{0.2627, 0.0593};
  if (matrix == "smpte240m") return LumaWeights{0.212, 0.087};
  if (matrix == "fcc") return LumaWeights{0.30, 0.11};
  return std::nullopt;
}

StudioMatrixChange StudioMatrixChangeOf(LumaWeights from, LumaWeights to) {
  // Luma codes span 219, colour differences 224; the luma of the one
  // matrix is the luma of the other plus colour differences alone (the
  // weights of each add up to one), so y' - y needs no offset.
  const YPbPr ofPb = Change(from, to, {0, 1, 0});
  const YPbPr ofPr = Change(from, to, {0, 0, 1});
  StudioMatrixChange change;
  change.lumaCb = ofPb.y * 219 / 224;
  change.lumaCr = ofPr.y * 219 / 224;
  change.cbCb = ofPb.pb;
  change.cbCr = ofPr.pb;
  change.crCb = ofPb.pr;
  change.crCr = ofPr.pr;
  return change;
}

ColourMatrixConversion::ColourMatrixConversion(LumaWeights from, LumaWeights to, PlaneBox box) : box_(box) {
  const StudioMatrixChange change = StudioMatrixChangeOf(from, to);
  fixed_ = {Fixed(change.lumaCb), Fixed(change.lumaCr), Fixed(change.cbCb),
            Fixed(change.cbCr),   Fixed(change.crCb),   Fixed(change.crCr)};
}

void ColourMatrixConversion::Convert(AVFrame& frame) const {
  const PlaneBox& box = box_;
  ConvertPlanes(frame.data[0] + box.y * frame.linesize[0] + box.x, frame.linesize[0],
                frame.data[1] + box.y / 2 * frame.linesize[1] + box.x / 2,
                frame.data[2] + box.y / 2 * frame.linesize[2] + box.x / 2, frame.linesize[1], box.width, box.height);
}

void ColourMatrixConversion::ConvertPlanes(uint8_t* luma, int lumaStride, uint8_t* cb, uint8_t* cr, int chromaStride,
                                           int width, int height) const {
  const int chromaWidth = width / 2;
  const int chromaHeight = height / 2;
  if (chromaWidth <= 0 || chromaHeight <= 0) return;
  // The luma's change along three chroma rows (row k at k % 3), each taken
  // from the row as it came, before the row is changed.
  const auto rowWidth = static_cast<size_t>(2 * chromaWidth);
  std::vector<int32_t> changes(3 * rowWidth);
  std::vector<int32_t> here(static_cast<size_t>(chromaWidth) + 1);
  const auto changeOf = [&](int k) { return changes.data() + static_cast<size_t>(k % 3) * rowWidth; };
  ChangeChromaRow(fixed_, cb, cr, changeOf(0), chromaWidth, here.data());
  for (int j = 0; j < chromaHeight; ++j) {
    const int next = std::min(j + 1, chromaHeight - 1);
    if (next > j) {
      ChangeChromaRow(fixed_, cb + next * chromaStride, cr + next * chromaStride, changeOf(next), chromaWidth,
                      here.data());
    }
    // Luma row 2j lies a quarter of the way from chroma row j to the one
    // above, row 2j + 1 to the one below.
    ChangeLumaRow(changeOf(j), changeOf(std::max(j - 1, 0)), luma + 2 * j * lumaStride, 2 * chromaWidth);
    ChangeLumaRow(changeOf(j), changeOf(next), luma + (2 * j + 1) * lumaStride, 2 * chromaWidth);
  }
}

}  // namespace brambling::film_codec
