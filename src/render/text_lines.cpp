#include "render/text_lines.h"

#include "base/sjis.h"

namespace brambling {

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[end]))) {
      if (end + 1 == text.size()) break;  // a lone lead byte ends the text
      end += 2;
    } else {
      ++end;
    }
  }
  return SplitAtDoubleSlash(text.substr(0, end));
}

}  // namespace brambling
