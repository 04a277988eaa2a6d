// Display lines of an item text: "//" outside a two-byte character ends a
// line; a lead byte left alone at the very end is dropped.
#pragma once

#include <string_view>
#include <vector>

namespace brambling {

// Always at least one line (an empty text is one empty line). The views
// point into text.
std::vector<std::string_view> SplitTextLines(std::string_view text);

}  // namespace brambling
