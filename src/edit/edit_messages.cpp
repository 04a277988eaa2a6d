#include "edit/edit_messages.h"

#include <cstdio>

namespace brambling {

std::string NumberedText(const char* pattern, int number) {
  char text[200];
  std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(number));
  return text;
}

}  // namespace brambling
