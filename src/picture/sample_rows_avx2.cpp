// Two whole frame rows of blue-green-red pixels into samples sixteen pixels
// at a time (AVX2): the integer steps of ConvertRasterToSamplesReference
// lane by lane, the luma and chroma tables computed from their formulas.
#include "picture/sample_rows.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace brambling {

#if defined(__x86_64__)

namespace {

// pshufb masks taking channel c of sixteen pixels out of three 16-byte
// blocks (block k holds bytes 16k .. 16k + 15 of 48): lane i gets byte
// 3i + c when it is in block k, else 0.
struct ChannelMasks {
  alignas(16) uint8_t bytes[3][3][16];
  constexpr ChannelMasks() : bytes{} {
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i) {
          const int at = 3 * i + c - 16 * k;
          bytes[c][k][i] = at >= 0 && at < 16 ? static_cast<uint8_t>(at) : 0x80;
        }
  }
};
constexpr ChannelMasks kChannelMasks;

struct Channels {
  __m256i b, g, r;  // 16-bit lanes, pixels 0 .. 15
};

__attribute__((target("avx2"))) inline Channels LoadPixels(const uint8_t* bgr) {
  const __m128i blocks[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 16)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 32))};
  __m256i channel[3];
  for (int c = 0; c < 3; ++c) {
    __m128i bytes = _mm_setzero_si128();
    for (int k = 0; k < 3; ++k)
      bytes = _mm_or_si128(
          bytes,
          _mm_shuffle_epi8(blocks[k], _mm_load_si128(reinterpret_cast<const __m128i*>(kChannelMasks.bytes[c][k]))));
    channel[c] = _mm256_cvtepu8_epi16(bytes);
  }
  return {channel[0], channel[1], channel[2]};
}

// x / 256, truncated towards zero, + 128 of 32-bit x.
__attribute__((target("avx2"))) inline __m256i ChromaIndexPart(__m256i x) {
  const __m256i rounded = _mm256_add_epi32(x, _mm256_and_si256(_mm256_srai_epi32(x, 31), _mm256_set1_epi32(255)));
  return _mm256_add_epi32(_mm256_srai_epi32(rounded, 8), _mm256_set1_epi32(128));
}

// The indexes of sixteen pixels (eight in each half), at most 255.
__attribute__((target("avx2"))) inline __m256i ChromaIndex(__m256i low, __m256i high) {
  return _mm256_min_epi16(_mm256_packs_epi32(ChromaIndexPart(low), ChromaIndexPart(high)), _mm256_set1_epi16(255));
}

// Two 16-bit weights side by side, for _mm256_madd_epi16.
__attribute__((target("avx2"))) inline __m256i WeightPair(int16_t first, int16_t second) {
  return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                                static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16));
}

// clamp(v + offset + ((v - 128) * factor + 64) / 128, 0, 255), the division
// truncated towards zero: the luma table (offset brightness, factor
// contrast) or the chroma table (0, saturation).
__attribute__((target("avx2"))) inline __m256i Table(__m256i v, __m256i offset, __m256i factor) {
  const __m256i n =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(v, _mm256_set1_epi16(128)), factor), _mm256_set1_epi16(64));
  const __m256i q =
      _mm256_srai_epi16(_mm256_add_epi16(n, _mm256_and_si256(_mm256_srai_epi16(n, 15), _mm256_set1_epi16(127))), 7);
  const __m256i value = _mm256_add_epi16(_mm256_add_epi16(v, offset), q);
  return _mm256_min_epi16(_mm256_max_epi16(value, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

struct Samples {
  __m256i y, cb, cr;
};

__attribute__((target("avx2"))) inline Samples Convert(const uint8_t* bgr, const SampleFormulas& f) {
  const Channels p = LoadPixels(bgr);
  Samples s;
  // Y: (77R + 150G + 29B + 128) >> 8, at most 65,408 before the shift.
  const __m256i sum = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(p.r, _mm256_set1_epi16(77)), _mm256_mullo_epi16(p.g, _mm256_set1_epi16(150))),
      _mm256_add_epi16(_mm256_mullo_epi16(p.b, _mm256_set1_epi16(29)), _mm256_set1_epi16(128)));
  s.y = Table(_mm256_srli_epi16(sum, 8), _mm256_set1_epi16(static_cast<int16_t>(f.brightness)),
              _mm256_set1_epi16(static_cast<int16_t>(f.contrast)));
  // Cb, Cr from 32-bit sums of (R, G) and (B, 1) pairs.
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i rgLow = _mm256_unpacklo_epi16(p.r, p.g), rgHigh = _mm256_unpackhi_epi16(p.r, p.g);
  const __m256i b1Low = _mm256_unpacklo_epi16(p.b, one), b1High = _mm256_unpackhi_epi16(p.b, one);
  const __m256i cbRg = WeightPair(-43, -85), cbB1 = WeightPair(128, 128);
  const __m256i crRg = WeightPair(128, -107), crB1 = WeightPair(-21, 128);
  const __m256i saturation = _mm256_set1_epi16(static_cast<int16_t>(f.saturation));
  s.cb = Table(ChromaIndex(_mm256_add_epi32(_mm256_madd_epi16(rgLow, cbRg), _mm256_madd_epi16(b1Low, cbB1)),
                           _mm256_add_epi32(_mm256_madd_epi16(rgHigh, cbRg), _mm256_madd_epi16(b1High, cbB1))),
               _mm256_setzero_si256(), saturation);
  s.cr = Table(ChromaIndex(_mm256_add_epi32(_mm256_madd_epi16(rgLow, crRg), _mm256_madd_epi16(b1Low, crB1)),
                           _mm256_add_epi32(_mm256_madd_epi16(rgHigh, crRg), _mm256_madd_epi16(b1High, crB1))),
               _mm256_setzero_si256(), saturation);
  return s;
}

// The mean of each 2 x 2 group (pixel pairs of both rows), in both pixels.
__attribute__((target("avx2"))) inline __m256i GroupMean(__m256i top, __m256i bottom) {
  const __m256i sum = _mm256_add_epi16(top, bottom);
  const __m256i pairs = _mm256_add_epi16(sum, _mm256_srli_epi32(sum, 16));
  const __m256i mean = _mm256_and_si256(_mm256_srli_epi16(pairs, 2), _mm256_set1_epi32(0xFFFF));
  return _mm256_or_si256(mean, _mm256_slli_epi32(mean, 16));
}

__attribute__((target("avx2"))) inline void StoreInterleaved(__m256i y, __m256i cb, __m256i cr, int16_t* out) {
  alignas(32) int16_t lanes[3][16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), y);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), cb);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), cr);
  for (int i = 0; i < 16; ++i) {
    out[3 * i] = lanes[0][i];
    out[3 * i + 1] = lanes[1][i];
    out[3 * i + 2] = lanes[2][i];
  }
}

__attribute__((target("avx2"))) void ConvertFullRowPairAvx2(const uint8_t* top, const uint8_t* bottom, int16_t* topOut,
                                                            int16_t* bottomOut, const SampleFormulas& formulas) {
  for (int x = 0; x < kFrameWidth; x += 16) {
    const Samples a = Convert(top + 3 * x, formulas);
    const Samples b = Convert(bottom + 3 * x, formulas);
    const __m256i cb = GroupMean(a.cb, b.cb);
    const __m256i cr = GroupMean(a.cr, b.cr);
    StoreInterleaved(a.y, cb, cr, topOut + 3 * x);
    StoreInterleaved(b.y, cb, cr, bottomOut + 3 * x);
  }
}

}  // namespace

bool ConvertFullRowPair(const uint8_t* top, const uint8_t* bottom, int16_t* topOut, int16_t* bottomOut,
                        const SampleFormulas& formulas) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2) return false;
  ConvertFullRowPairAvx2(top, bottom, topOut, bottomOut, formulas);
  return true;
}

#else

bool ConvertFullRowPair(const uint8_t*, const uint8_t*, int16_t*, int16_t*, const SampleFormulas&) { return false; }

#endif

}  // namespace brambling
