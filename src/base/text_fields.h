// Reading decimal numbers as every dialog field and list file does.
#pragma once

#include <string_view>

namespace brambling {

// Leading blanks, an optional sign, digits up to the first other character;
// an empty or digit-less text is 0. Saturates instead of overflowing.
int ReadDecimalField(std::string_view text);

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace brambling
