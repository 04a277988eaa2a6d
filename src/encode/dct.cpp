/*
 * Turns an 8x8 block of samples into DCT coefficients in two one-dimensional integer passes, rows
 * first and then columns. A scalar version spells out the arithmetic one line at a time, and an
 * SSE2 version runs the same pass on eight lanes at once; without SSE2 the fast entry point simply
 * calls the scalar one. Both must give the same bits, so a constant, rounding offset or shift has
 * to change in both together. Row results carry a larger scale that the column pass takes off
 * again, so neither pass gives usable coefficients alone. No state is kept between calls.
 */
#include "encode/dct.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brambling {

namespace {

// round(4096 * sqrt(2) * cos(k * pi / 16)).
constexpr int kC1 = 5681;
constexpr int kC2 = 5352;
constexpr int kC3 = 4816;
// There is no constant for k = 4: sqrt(2) * cos(4 * pi / 16) is exactly 1, which is why outputs 0
// and 4 need only additions.
constexpr int kC5 = 3218;
constexpr int kC6 = 2217;
constexpr int kC7 = 1130;

// One 8-point pass. evenShift/evenRound apply to outputs 0 and 4, the
// products of the others are rounded with productRound and shifted right by
// productShift. All shifts are arithmetic.
void DctPass(const int x[8], int out[8], int evenRound, int evenShift, int productRound, int productShift) {
  // Mirrored inputs are added and subtracted first: the sums feed only the even outputs and the
  // differences only the odd ones, so half of the multiplications drop out.
  const int s07 = x[0] + x[7], d07 = x[0] - x[7];
  const int s16 = x[1] + x[6], d16 = x[1] - x[6];
  const int s25 = x[2] + x[5], d25 = x[2] - x[5];
  const int s34 = x[3] + x[4], d34 = x[3] - x[4];
  const int e0 = s07 + s34, e1 = s07 - s34;
  const int e2 = s16 + s25, e3 = s16 - s25;
  out[0] = (e0 + e2 + evenRound) >> evenShift;
  out[4] = (e0 - e2 + evenRound) >> evenShift;
  out[2] = (kC2 * e1 + kC6 * e3 + productRound) >> productShift;
  out[6] = (kC6 * e1 - kC2 * e3 + productRound) >> productShift;
  out[1] = (kC1 * d07 + kC3 * d16 + kC5 * d25 + kC7 * d34 + productRound) >> productShift;
  out[3] = (kC3 * d07 - kC7 * d16 - kC1 * d25 - kC5 * d34 + productRound) >> productShift;
  out[5] = (kC5 * d07 - kC1 * d16 + kC7 * d25 + kC3 * d34 + productRound) >> productShift;
  out[7] = (kC7 * d07 - kC5 * d16 + kC3 * d25 - kC1 * d34 + productRound) >> productShift;
}

}  // namespace

void ForwardDctReference(const int16_t* src, std::ptrdiff_t rowStride, std::ptrdiff_t step, int16_t out[64]) {
  int rows[8][8];
  for (int y = 0; y < 8; ++y) {
    int x[8];
    for (int i = 0; i < 8; ++i) {
      const int sample = src[y * rowStride + i * step];
      // The clamp bounds every later value, which the 16-bit lanes of the SSE2 version depend on;
      // it has to be the same here for the results to match.
      x[i] = sample < 0 ? 0 : sample > 255 ? 255 : sample;
    }
    // Outputs 0 and 4 stay exact sums and the others lose only the 12 fraction bits of the
    // constants, so all eight share one scale. Eight samples of 255 give 2040 at output 0.
    DctPass(x, rows[y], 0, 0, 2048, 12);
  }
  for (int u = 0; u < 8; ++u) {
    int x[8], f[8];
    for (int v = 0; v < 8; ++v) x[v] = rows[v][u];
    // The column pass also divides by 8: 3 bits for outputs 0 and 4, 12 + 3 = 15 bits for the
    // products, with half the divisor added for rounding. A block of 255 throughout has 2040 at
    // the start of each row, and (8 * 2040 + 4) >> 3 = 2040 is F[0][0].
    DctPass(x, f, 4, 3, 16384, 15);
    for (int v = 0; v < 8; ++v) out[v * 8 + u] = static_cast<int16_t>(f[v]);
  }
}

#if defined(__SSE2__)

namespace {

// Transposes eight rows of eight 16-bit lanes in place.
inline void Transpose8x8(__m128i r[8]) {
  // Interleaves 16-bit, then 32-bit, then 64-bit units. After the second step b0 holds columns 0
  // and 1 of rows 0..3 and b4 the same columns of rows 4..7, so joining their low halves gives
  // column 0 whole.
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Puts c0 in the low and c1 in the high half of each 32-bit lane, the order in which unpacking (a,
// b) lays out the inputs. The mask keeps the sign bits of a negative c0 out of c1.
inline __m128i Pair(int c0, int c1) {
  return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(c1) << 16) | (static_cast<uint32_t>(c0) & 0xFFFF)));
}

// (c0 * a + c1 * b + c2 * c + c3 * d + round) >> shift per lane, with 32-bit
// products and sums; the results fit 16 bits.
inline __m128i Products(__m128i a, __m128i b, __m128i c, __m128i d, __m128i ab, __m128i cd, __m128i round, int shift) {
  // lo takes lanes 0..3 and hi lanes 4..7; the final pack joins them in that order, and its
  // saturation changes nothing while results fit 16 bits.
  const __m128i lo = _mm_add_epi32(
      _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), ab), _mm_madd_epi16(_mm_unpacklo_epi16(c, d), cd)), round);
  const __m128i hi = _mm_add_epi32(
      _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), ab), _mm_madd_epi16(_mm_unpackhi_epi16(c, d), cd)), round);
  return _mm_packs_epi32(_mm_srai_epi32(lo, shift), _mm_srai_epi32(hi, shift));
}

inline __m128i Products2(__m128i a, __m128i b, __m128i ab, __m128i round, int shift) {
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), ab), round);
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), ab), round);
  return _mm_packs_epi32(_mm_srai_epi32(lo, shift), _mm_srai_epi32(hi, shift));
}

// The 8-point pass on eight lanes at once: x[i] holds input i of every lane.
// Every intermediate value fits 16 bits for samples 0..255.
template <bool kColumnPass>
inline void DctPassLanes(const __m128i x[8], __m128i out[8]) {
  // The widest value arises in the column pass: eight row results of 2040 add up to 16320, which
  // leaves room for the rounding 4 below 32767.
  const __m128i s07 = _mm_add_epi16(x[0], x[7]), d07 = _mm_sub_epi16(x[0], x[7]);
  const __m128i s16 = _mm_add_epi16(x[1], x[6]), d16 = _mm_sub_epi16(x[1], x[6]);
  const __m128i s25 = _mm_add_epi16(x[2], x[5]), d25 = _mm_sub_epi16(x[2], x[5]);
  const __m128i s34 = _mm_add_epi16(x[3], x[4]), d34 = _mm_sub_epi16(x[3], x[4]);
  const __m128i e0 = _mm_add_epi16(s07, s34), e1 = _mm_sub_epi16(s07, s34);
  const __m128i e2 = _mm_add_epi16(s16, s25), e3 = _mm_sub_epi16(s16, s25);
  constexpr int shift = kColumnPass ? 15 : 12;
  const __m128i round = _mm_set1_epi32(kColumnPass ? 16384 : 2048);
  if (kColumnPass) {
    const __m128i four = _mm_set1_epi16(4);
    out[0] = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(e0, e2), four), 3);
    out[4] = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(e0, e2), four), 3);
  } else {
    out[0] = _mm_add_epi16(e0, e2);
    out[4] = _mm_sub_epi16(e0, e2);
  }
  out[2] = Products2(e1, e3, Pair(kC2, kC6), round, shift);
  out[6] = Products2(e1, e3, Pair(kC6, -kC2), round, shift);
  out[1] = Products(d07, d16, d25, d34, Pair(kC1, kC3), Pair(kC5, kC7), round, shift);
  out[3] = Products(d07, d16, d25, d34, Pair(kC3, -kC7), Pair(-kC1, -kC5), round, shift);
  out[5] = Products(d07, d16, d25, d34, Pair(kC5, -kC1), Pair(kC7, kC3), round, shift);
  out[7] = Products(d07, d16, d25, d34, Pair(kC7, -kC5), Pair(kC3, -kC1), round, shift);
}

}  // namespace

void ForwardDct(const int16_t* src, std::ptrdiff_t rowStride, std::ptrdiff_t step, int16_t out[64]) {
  __m128i v[8], t[8];
  const __m128i low = _mm_setzero_si128(), high = _mm_set1_epi16(255);
  if (step == 1) {
    // With adjacent samples a row is a single load; the transposition then gathers sample i of the
    // eight rows into v[i].
    for (int y = 0; y < 8; ++y) v[y] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + y * rowStride));
    Transpose8x8(v);
  } else if (step == 3) {
    // Every third value (the luminance of a frame row): masking three loads
    // gives the samples in the order 0 3 6 1 4 7 2 5, undone after the
    // transposition.
    const __m128i m0 = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i m1 = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    const __m128i m2 = _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
    __m128i w[8];
    for (int y = 0; y < 8; ++y) {
      // The loads cover 24 values of each row although the last sample used is value 21, so the
      // two values after it must be readable too.
      const __m128i* p = reinterpret_cast<const __m128i*>(src + y * rowStride);
      w[y] =
          _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), m0), _mm_and_si128(_mm_loadu_si128(p + 1), m1)),
                       _mm_and_si128(_mm_loadu_si128(p + 2), m2));
    }
    Transpose8x8(w);
    // Sample i sits in lane 3i mod 8. Sample 3, for instance, is value 9 of the row, which is lane
    // 1 of the second load, so v[3] comes from w[1].
    v[0] = w[0], v[1] = w[3], v[2] = w[6], v[3] = w[1], v[4] = w[4], v[5] = w[7], v[6] = w[2], v[7] = w[5];
  } else {
    // Any other step, such as 6 for chrominance, gathers each sample position down the rows
    // directly, so no transposition is needed.
    for (int i = 0; i < 8; ++i) {
      const int16_t* s = src + i * step;
      v[i] = _mm_setr_epi16(s[0], s[rowStride], s[2 * rowStride], s[3 * rowStride], s[4 * rowStride], s[5 * rowStride],
                            s[6 * rowStride], s[7 * rowStride]);
    }
  }
  // v[i] = sample i of every row
  for (int i = 0; i < 8; ++i) v[i] = _mm_max_epi16(_mm_min_epi16(v[i], high), low);
  // Lane y belongs to row y here, so t[u] receives horizontal frequency u of all eight rows.
  DctPassLanes<false>(v, t);
  Transpose8x8(t);  // t[v] = row pass results of row v
  // The lanes are now horizontal frequencies and the outputs vertical ones, so v[f] is already row
  // f of the raster-order result and needs no second transposition.
  DctPassLanes<true>(t, v);
  for (int f = 0; f < 8; ++f) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f * 8), v[f]);
}

#else

void ForwardDct(const int16_t* src, std::ptrdiff_t rowStride, std::ptrdiff_t step, int16_t out[64]) {
  ForwardDctReference(src, rowStride, step, out);
}

#endif

}  // namespace brambling
