// The forward DCT of the still encoder: a separable integer transform, rows
// first, in the fixed point the encoder defines (F[0][0] = 8 x the block
// mean). ForwardDctReference is the plain definition; ForwardDct computes
// the same numbers faster and is checked against it bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brambling {

// Sample (x, y) of the block is src[y * rowStride + x * step]; samples are
// 0..255, and any other value is taken as the nearer of 0 and 255.
// out: F[v][u] in raster order (v the vertical frequency).
void ForwardDctReference(const int16_t* src, std::ptrdiff_t rowStride, std::ptrdiff_t step, int16_t out[64]);
void ForwardDct(const int16_t* src, std::ptrdiff_t rowStride, std::ptrdiff_t step, int16_t out[64]);

}  // namespace brambling
