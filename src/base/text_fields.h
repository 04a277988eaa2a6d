// Reading decimal numbers as every dialog field and list file does.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace brambling {

// Leading blanks, an optional sign, digits up to the first other character;
// an empty or digit-less text is 0. Saturates instead of overflowing.
int ReadDecimalField(std::string_view text);

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The same rule in 64 bits, for sums and products of stored words (which a
// project file may set to anything): below lo gives lo, else above hi gives
// hi, so lo > hi gives hi.
inline int64_t ClampWide(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A 64-bit result stored into an int word, saturated to the int range.
inline int SaturateInt(int64_t v) {
  constexpr int64_t kLow = std::numeric_limits<int>::min();
  constexpr int64_t kHigh = std::numeric_limits<int>::max();
  return static_cast<int>(v < kLow ? kLow : (v > kHigh ? kHigh : v));
}

}  // namespace brambling
