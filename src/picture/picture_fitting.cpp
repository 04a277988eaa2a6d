#include "picture/picture_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brambling {
namespace {

using SamplePosition = RowResampler::SamplePosition;

// Bicubic convolution kernel of parameter -1.
float CubicWeight(float d) {
  d = std::fabs(d);
  if (d <= 1.0f) return d * d * d - 2.0f * d * d + 1.0f;
  if (d < 2.0f) return -d * d * d + 5.0f * d * d - 8.0f * d + 4.0f;
  return 0.0f;
}

// Source positions in 1/256 pixel for every target index.
void PlaceSamples(int sourceSize, int targetSize, std::vector<SamplePosition>& positions) {
  positions.resize(targetSize);
  for (int i = 0; i < targetSize; ++i) {
    const int64_t at = static_cast<int64_t>(i) * sourceSize * 256 / targetSize;
    SamplePosition& p = positions[i];
    p.whole = static_cast<int>(at >> 8);
    p.fraction = static_cast<int>(at & 255);
    const float t = static_cast<float>(p.fraction) / 256.0f;
    for (int n = 0; n < 4; ++n) p.taps[n] = CubicWeight(static_cast<float>(n - 1) - t);
  }
}

// The 8-bit linear blend of pixel x of row0 with its right neighbour and
// with row1 (the row below, or row0 again on the last row), the last column
// standing in for the missing one. Row values are whole numbers 0..255.
template <class Value>
inline void BlendNearEdge(const Value* row0, const Value* row1, int width, int x, int fx, int fy, uint8_t* out) {
  const bool lastColumn = x == width - 1;
  for (int c = 0; c < 3; ++c) {
    auto blend = [&](const Value* row) {
      const int here = static_cast<int>(row[x * 3 + c]);
      if (lastColumn) return here * 256;
      return here * (255 - fx) + static_cast<int>(row[(x + 1) * 3 + c]) * fx;
    };
    out[c] = static_cast<uint8_t>((blend(row0) * (255 - fy) + blend(row1) * fy) >> 16);
  }
}

bool Inside(int v, int size) { return v >= 2 && v <= size - 3; }

#if defined(__x86_64__)

// Truncation toward zero, then 0..255, as static_cast<int> and clamp.
inline void StorePixel(__m128i whole, uint8_t* to) {
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
  const uint32_t bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
  to[0] = static_cast<uint8_t>(bgr);
  to[1] = static_cast<uint8_t>(bgr >> 8);
  to[2] = static_cast<uint8_t>(bgr >> 16);
}

// Two source pixels' four floats (three channels and the next value) side
// by side.
__attribute__((target("avx"))) inline __m256 LoadPair(const float* a, const float* b) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

// A target row whose source rows r[0..3] are inside, two pixels in the
// eight lanes of one sum: each lane adds its sixteen products in the order
// of the reference, so the sums are those of the four-lane path.
__attribute__((target("avx"))) void WriteInsideRowAvx(const float* const* r, const std::array<float, 4>& rowTaps,
                                                      const SamplePosition* columns, int count, int w,
                                                      const float* below, int fy, uint8_t* out) {
  __m256 rowTap[4];
  for (int m = 0; m < 4; ++m) rowTap[m] = _mm256_set1_ps(rowTaps[m]);
  for (int i = 0; i < count;) {
    const SamplePosition& px = columns[i];
    if (!Inside(px.whole, w)) {
      BlendNearEdge(r[1], below, w, px.whole, px.fraction, fy, out);
      ++i;
      out += 3;
      continue;
    }
    const bool pair = i + 1 < count && Inside(columns[i + 1].whole, w);
    const SamplePosition& qx = pair ? columns[i + 1] : px;
    const __m256 taps = LoadPair(px.taps.data(), qx.taps.data());
    __m256 sum = _mm256_setzero_ps();
    for (int m = 0; m < 4; ++m) {
      const __m256 weight = _mm256_mul_ps(taps, rowTap[m]);
      const float* p = r[m] + (px.whole - 1) * 3;
      const float* q = r[m] + (qx.whole - 1) * 3;
      sum = _mm256_add_ps(sum, _mm256_mul_ps(LoadPair(p, q), _mm256_permute_ps(weight, 0x00)));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(LoadPair(p + 3, q + 3), _mm256_permute_ps(weight, 0x55)));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(LoadPair(p + 6, q + 6), _mm256_permute_ps(weight, 0xAA)));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(LoadPair(p + 9, q + 9), _mm256_permute_ps(weight, 0xFF)));
    }
    const __m256i whole = _mm256_cvttps_epi32(sum);
    StorePixel(_mm256_castsi256_si128(whole), out);
    if (pair) StorePixel(_mm256_extractf128_si256(whole, 1), out + 3);
    i += pair ? 2 : 1;
    out += pair ? 6 : 3;
  }
}

// Bytes 0 .. n - 1 into floats, 32 at a time; returns how many it did.
__attribute__((target("avx2"))) std::size_t BytesToFloatsAvx2(const uint8_t* bytes, std::size_t n, float* to) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
    _mm256_storeu_ps(to + i, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(low)));
    _mm256_storeu_ps(to + i + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(low, 8))));
    _mm256_storeu_ps(to + i + 16, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(high)));
    _mm256_storeu_ps(to + i + 24, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(high, 8))));
  }
  return i;
}

#endif

}  // namespace

// --- Plan -------------------------------------------------------------------

FitPlan PlanFit(int width, int height, int targetWidth, int targetHeight, int aspectCode, PictureBorder border) {
  FitPlan plan;
  plan.sourceWidth = width;
  plan.sourceHeight = height;
  plan.targetWidth = targetWidth;
  plan.targetHeight = targetHeight;
  // Pad to the aspect with black: columns left and right, or rows below
  // ((wanted - h) / 2) and above (the rest).
  plan.paddedWidth = width;
  plan.paddedHeight = height;
  const int64_t w = width, h = height;
  const int64_t wantedWidth = aspectCode == AspectSquare ? h : aspectCode == Aspect4x3 ? h * 4 / 3 : h * 16 / 9;
  if (w < wantedWidth) {
    plan.paddedWidth = static_cast<int>(wantedWidth);
    plan.padLeft = static_cast<int>((wantedWidth - w) / 2);
  } else if (w > wantedWidth) {
    const int64_t wantedHeight = aspectCode == AspectSquare ? w : aspectCode == Aspect4x3 ? w * 3 / 4 : w * 9 / 16;
    const int64_t below = (wantedHeight - h) / 2;
    plan.paddedHeight = static_cast<int>(wantedHeight);
    plan.padAbove = static_cast<int>(wantedHeight - h - below);
  }
  // Pre-shrink by whole factors when the picture is more than three times
  // the target.
  plan.shrunkWidth = plan.paddedWidth;
  plan.shrunkHeight = plan.paddedHeight;
  if (const int k = plan.paddedWidth / targetWidth; k > 3) {
    plan.shrinkX = k / 2;
    plan.shrunkWidth = (plan.paddedWidth + plan.shrinkX - 1) / plan.shrinkX;
  }
  if (const int k = plan.paddedHeight / targetHeight; k > 3) {
    plan.shrinkY = k / 2;
    plan.shrunkHeight = (plan.paddedHeight + plan.shrinkY - 1) / plan.shrinkY;
  }
  // A border wider than the target allows is narrowed to leave one pixel.
  plan.borderX = std::clamp(border.x, 0, (targetWidth - 1) / 2);
  plan.borderY = std::clamp(border.y, 0, (targetHeight - 1) / 2);
  return plan;
}

// --- Resampler --------------------------------------------------------------

void RowResampler::Begin(int sourceWidth, int sourceHeight, const PixelRows& dst) {
  width_ = sourceWidth;
  height_ = sourceHeight;
  dst_ = dst;
  PlaceSamples(sourceWidth, dst.width, columns_);
  PlaceSamples(sourceHeight, dst.height, targetRows_);
  rowStride_ = static_cast<std::size_t>(sourceWidth) * 3 + 1;
  rows_.assign(kSlots * rowStride_, 0.0f);
  black_.fill(true);
  pushed_ = 0;
  nextTarget_ = 0;
}

int RowResampler::LastRowNeeded(int j) const {
  const int y = targetRows_[j].whole;
  return Inside(y, height_) ? y + 2 : std::min(y + 1, height_ - 1);
}

void RowResampler::Push(const uint8_t* bgr, int offset, int count) {
  const std::size_t slot = static_cast<std::size_t>(pushed_ & (kSlots - 1));
  float* row = rows_.data() + slot * rowStride_;
  if (!bgr) count = 0;
  offset = std::clamp(offset, 0, width_);
  count = std::clamp(count, 0, width_ - offset);
  // A black row where one is already (the padding above and below a
  // picture) is there as it is.
  const bool black = count == 0;
  if (!black || !black_[slot]) FillRow(row, bgr, offset, count);
  black_[slot] = black;
  ++pushed_;
  while (nextTarget_ < dst_.height && LastRowNeeded(nextTarget_) < pushed_) WriteTargetRow(nextTarget_++);
}

void RowResampler::FillRow(float* row, const uint8_t* bgr, int offset, int count) const {
  const std::size_t begin = static_cast<std::size_t>(offset) * 3;
  const std::size_t end = begin + static_cast<std::size_t>(count) * 3;
  // 0.0f is all zero bits.
  std::memset(row, 0, begin * sizeof(float));
  std::size_t i = 0;
  const std::size_t n = end - begin;
  float* to = row + begin;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) i = BytesToFloatsAvx2(bgr, n, to);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(to + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    _mm_storeu_ps(to + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    _mm_storeu_ps(to + i + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    _mm_storeu_ps(to + i + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
#endif
  for (; i < n; ++i) to[i] = static_cast<float>(bgr[i]);
  std::memset(row + end, 0, (rowStride_ - end) * sizeof(float));
}

// Each lane of a sum is one channel and adds its sixteen products in the
// reference's order (rows m, then columns n), the weight of a tap being the
// same float product px.taps[n] * py.taps[m].
void RowResampler::WriteTargetRow(int j) {
  const SamplePosition& py = targetRows_[j];
  const int w = width_;
  const int y = py.whole;
  const int fy = py.fraction;
  uint8_t* out = dst_.Top(j);
  const int belowY = y == height_ - 1 ? y : y + 1;
  const float* below = Row(belowY);
  // From black rows only, every product and blend is zero.
  const bool black =
      Inside(y, height_) ? Black(y - 1) && Black(y) && Black(y + 1) && Black(y + 2) : Black(y) && Black(belowY);
  if (black) {
    std::memset(out, 0, static_cast<std::size_t>(dst_.width) * 3);
    return;
  }
  if (!Inside(y, height_)) {
    for (int i = 0; i < dst_.width; ++i, out += 3)
      BlendNearEdge(Row(y), below, w, columns_[i].whole, columns_[i].fraction, fy, out);
    return;
  }
  const float* r[4];
  for (int m = 0; m < 4; ++m) r[m] = Row(y - 1 + m);
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) {
    WriteInsideRowAvx(r, py.taps, columns_.data(), dst_.width, w, below, fy, out);
    return;
  }
#endif
#if defined(__SSE2__)
  __m128 rowTap[4];
  for (int m = 0; m < 4; ++m) rowTap[m] = _mm_set1_ps(py.taps[m]);
  auto sumOf = [&](const SamplePosition& px) {
    const __m128 columnTaps = _mm_loadu_ps(px.taps.data());
    __m128 sum = _mm_setzero_ps();
    for (int m = 0; m < 4; ++m) {
      const __m128 weight = _mm_mul_ps(columnTaps, rowTap[m]);
      const float* p = r[m] + (px.whole - 1) * 3;
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p), _mm_shuffle_ps(weight, weight, 0x00)));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 3), _mm_shuffle_ps(weight, weight, 0x55)));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 6), _mm_shuffle_ps(weight, weight, 0xAA)));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + 9), _mm_shuffle_ps(weight, weight, 0xFF)));
    }
    return sum;
  };
  // Truncation toward zero, then 0..255, as static_cast<int> and clamp.
  auto store = [](__m128i whole, uint8_t* to) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
    const uint32_t bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    to[0] = static_cast<uint8_t>(bgr);
    to[1] = static_cast<uint8_t>(bgr >> 8);
    to[2] = static_cast<uint8_t>(bgr >> 16);
  };
  for (int i = 0; i < dst_.width; ++i, out += 3) {
    const SamplePosition& px = columns_[i];
    if (!Inside(px.whole, w)) {
      BlendNearEdge(r[1], below, w, px.whole, px.fraction, fy, out);
      continue;
    }
    // Two pixels at a time: their sums are independent, so they overlap.
    if (i + 1 < dst_.width && Inside(columns_[i + 1].whole, w)) {
      const __m128 first = sumOf(px);
      const __m128 second = sumOf(columns_[i + 1]);
      store(_mm_cvttps_epi32(first), out);
      store(_mm_cvttps_epi32(second), out + 3);
      ++i;
      out += 3;
      continue;
    }
    store(_mm_cvttps_epi32(sumOf(px)), out);
  }
#else
  for (int i = 0; i < dst_.width; ++i, out += 3) {
    const SamplePosition& px = columns_[i];
    if (!Inside(px.whole, w)) {
      BlendNearEdge(r[1], below, w, px.whole, px.fraction, fy, out);
      continue;
    }
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int m = 0; m < 4; ++m) {
      const float* p = r[m] + (px.whole - 1) * 3;
      for (int n = 0; n < 4; ++n, p += 3)
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * (px.taps[n] * py.taps[m]);
    }
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(sum[c]), 0, 255));
  }
#endif
}

void ResamplePicture(const PixelRows& src, const PixelRows& dst) {
  RowResampler resampler;
  resampler.Begin(src.width, src.height, dst);
  for (int y = 0; y < src.height; ++y) resampler.Push(src.Top(y), 0, src.width);
}

void ResamplePictureReference(const PixelRows& src, const PixelRows& dst) {
  std::vector<SamplePosition> columns, rows;
  PlaceSamples(src.width, dst.width, columns);
  PlaceSamples(src.height, dst.height, rows);
  const int w = src.width;
  const int h = src.height;
  for (int j = 0; j < dst.height; ++j) {
    const SamplePosition& py = rows[j];
    const int y = py.whole;
    const int fy = py.fraction;
    uint8_t* out = dst.Top(j);
    for (int i = 0; i < dst.width; ++i, out += 3) {
      const SamplePosition& px = columns[i];
      const int x = px.whole;
      const int fx = px.fraction;
      if (Inside(x, w) && Inside(y, h)) {
        float weight[4][4];
        for (int m = 0; m < 4; ++m)
          for (int n = 0; n < 4; ++n) weight[m][n] = px.taps[n] * py.taps[m];
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int m = 0; m < 4; ++m) {
          const uint8_t* p = src.Top(y - 1 + m) + (x - 1) * 3;
          for (int n = 0; n < 4; ++n, p += 3)
            for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(p[c]) * weight[m][n];
        }
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(sum[c]), 0, 255));
      } else {
        BlendNearEdge(src.Top(y), src.Top(y == h - 1 ? y : y + 1), w, x, fx, fy, out);
      }
    }
  }
}

// --- Fitter -----------------------------------------------------------------

void PictureFitter::Begin(const FitPlan& plan, PageRaster& out) {
  plan_ = plan;
  out.width = plan.targetWidth;
  out.height = plan.targetHeight;
  out.data.assign(out.stride() * static_cast<std::size_t>(plan.targetHeight), 0);
  const int innerWidth = plan.innerWidth();
  const int innerHeight = plan.innerHeight();
  const PixelRows inner{out.data.data() +
                            static_cast<std::size_t>(plan.targetHeight - plan.borderY - innerHeight) * out.stride() +
                            static_cast<std::size_t>(plan.borderX) * 3,
                        innerWidth, innerHeight, out.stride()};
  resampler_.Begin(plan.shrunkWidth, plan.shrunkHeight, inner);
  paddedRows_ = 0;
  if (plan.shrinkX > 1) {
    padded_.assign(static_cast<std::size_t>(plan.paddedWidth) * 3, 0);
    shrunk_.assign(static_cast<std::size_t>(plan.shrunkWidth) * 3, 0);
  }
  if (plan.shrinkY > 1) {
    sums_.assign(static_cast<std::size_t>(plan.shrunkWidth) * 3, 0);
    averaged_.assign(static_cast<std::size_t>(plan.shrunkWidth) * 3, 0);
  }
  for (int r = 0; r < plan.padAbove; ++r) PushPaddedRow(nullptr);
}

void PictureFitter::PushRow(const uint8_t* bgr) {
  if (paddedRows_ < plan_.padAbove + plan_.sourceHeight) PushPaddedRow(bgr);
}

void PictureFitter::Finish() {
  while (paddedRows_ < plan_.paddedHeight) PushPaddedRow(nullptr);
}

void PictureFitter::PushPaddedRow(const uint8_t* bgr) {
  if (plan_.shrinkX == 1) {
    PushShrunkRow(bgr, plan_.padLeft, plan_.sourceWidth);
  } else {
    // Averages of f pixels of the padded row, the last group clamped to its
    // last pixel.
    std::fill(padded_.begin(), padded_.end(), uint8_t{0});
    if (bgr)
      std::memcpy(padded_.data() + static_cast<std::size_t>(plan_.padLeft) * 3, bgr,
                  static_cast<std::size_t>(plan_.sourceWidth) * 3);
    const int f = plan_.shrinkX;
    const int last = plan_.paddedWidth - 1;
    for (int i = 0; i < plan_.shrunkWidth; ++i)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int n = 0; n < f; ++n) sum += padded_[std::min(i * f + n, last) * 3 + c];
        shrunk_[i * 3 + c] = static_cast<uint8_t>((sum + f / 2) / f);
      }
    PushShrunkRow(shrunk_.data(), 0, plan_.shrunkWidth);
  }
  ++paddedRows_;
}

// Row paddedRows_ (from the top) after the horizontal pre-shrink. The
// vertical one groups rows in storage order, from the bottom: group r
// averages stored rows r*f .. r*f + f - 1, the top row standing in for those
// past it.
void PictureFitter::PushShrunkRow(const uint8_t* bgr, int offset, int count) {
  if (plan_.shrinkY == 1) {
    resampler_.Push(bgr, offset, count);
    return;
  }
  const int f = plan_.shrinkY;
  const int stored = plan_.paddedHeight - 1 - paddedRows_;
  const uint32_t weight =
      stored == plan_.paddedHeight - 1 ? static_cast<uint32_t>(plan_.shrunkHeight * f - plan_.paddedHeight + 1) : 1u;
  if (bgr) {
    uint32_t* sum = sums_.data() + static_cast<std::size_t>(offset) * 3;
    for (std::size_t b = 0; b < static_cast<std::size_t>(count) * 3; ++b) sum[b] += weight * bgr[b];
  }
  if (stored % f != 0) return;  // the group's bottom row is still to come
  for (std::size_t b = 0; b < sums_.size(); ++b) {
    averaged_[b] = static_cast<uint8_t>((sums_[b] + static_cast<uint32_t>(f / 2)) / static_cast<uint32_t>(f));
    sums_[b] = 0;
  }
  resampler_.Push(averaged_.data(), 0, plan_.shrunkWidth);
}

// The fitting as first written: every step over the whole picture.
void FitPictureReference(std::vector<uint8_t>& picture, int width, int height, int targetWidth, int targetHeight,
                         int aspectCode, PictureBorder border, PageRaster& out) {
  const FitPlan plan = PlanFit(width, height, targetWidth, targetHeight, aspectCode, border);
  std::vector<uint8_t> scratch;
  int w = width;
  int h = height;
  if (plan.paddedWidth != w || plan.paddedHeight != h) {
    const int below = plan.paddedHeight - h - plan.padAbove;
    const std::size_t oldStride = RasterStride(w);
    const std::size_t newStride = RasterStride(plan.paddedWidth);
    scratch.assign(newStride * static_cast<std::size_t>(plan.paddedHeight), 0);
    for (int r = 0; r < h; ++r)
      std::memcpy(
          scratch.data() + static_cast<std::size_t>(r + below) * newStride + static_cast<std::size_t>(plan.padLeft) * 3,
          picture.data() + static_cast<std::size_t>(r) * oldStride, static_cast<std::size_t>(w) * 3);
    std::swap(picture, scratch);
    w = plan.paddedWidth;
    h = plan.paddedHeight;
  }
  if (const int f = plan.shrinkX; f > 1) {
    const int newWidth = (w + f - 1) / f;
    const std::size_t oldStride = RasterStride(w);
    const std::size_t newStride = RasterStride(newWidth);
    scratch.assign(newStride * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
      const uint8_t* in = picture.data() + static_cast<std::size_t>(r) * oldStride;
      uint8_t* row = scratch.data() + static_cast<std::size_t>(r) * newStride;
      for (int i = 0; i < newWidth; ++i)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int n = 0; n < f; ++n) sum += in[std::min(i * f + n, w - 1) * 3 + c];
          row[i * 3 + c] = static_cast<uint8_t>((sum + f / 2) / f);
        }
    }
    std::swap(picture, scratch);
    w = newWidth;
  }
  if (const int f = plan.shrinkY; f > 1) {
    const int newHeight = (h + f - 1) / f;
    const std::size_t stride = RasterStride(w);
    scratch.assign(stride * static_cast<std::size_t>(newHeight), 0);
    for (int r = 0; r < newHeight; ++r) {
      uint8_t* row = scratch.data() + static_cast<std::size_t>(r) * stride;
      for (std::size_t b = 0; b < static_cast<std::size_t>(w) * 3; ++b) {
        int sum = 0;
        for (int n = 0; n < f; ++n) sum += picture[static_cast<std::size_t>(std::min(r * f + n, h - 1)) * stride + b];
        row[b] = static_cast<uint8_t>((sum + f / 2) / f);
      }
    }
    std::swap(picture, scratch);
    h = newHeight;
  }
  out.width = targetWidth;
  out.height = targetHeight;
  out.data.assign(out.stride() * static_cast<std::size_t>(targetHeight), 0);
  const int innerWidth = plan.innerWidth();
  const int innerHeight = plan.innerHeight();
  const PixelRows source{picture.data(), w, h, RasterStride(w)};
  const PixelRows target{out.data.data() +
                             static_cast<std::size_t>(targetHeight - plan.borderY - innerHeight) * out.stride() +
                             static_cast<std::size_t>(plan.borderX) * 3,
                         innerWidth, innerHeight, out.stride()};
  ResamplePictureReference(source, target);
}

}  // namespace brambling
