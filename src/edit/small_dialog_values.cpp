#include "edit/small_dialog_values.h"

#include <cstdio>

namespace brambling {

std::vector<std::string> SeveralButtonsDialogValues::Texts() const {
  std::vector<std::string> texts;
  for (int i = 1; i <= maximum; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", i);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace brambling
