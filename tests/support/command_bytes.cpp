/*
 * Builds slot commands and navigation commands from plain ints, and prints the latter as hex for
 * failure messages.
 */
#include "support/command_bytes.h"

#include <cstdio>

namespace brambling::test {

SlotCommand Command(int category, int parameter1, int parameter2) {
  SlotCommand c{};
  c.category = static_cast<uint8_t>(category);
  c.parameter1 = static_cast<uint8_t>(parameter1);
  c.parameter2 = static_cast<uint8_t>(parameter2);
  return c;
}

// A short list leaves the remaining bytes zero, and values beyond the array's size are dropped.
NavCommand Bytes(std::initializer_list<int> values) {
  NavCommand out{};
  std::size_t i = 0;
  for (int v : values)
    if (i < out.size()) out[i++] = static_cast<uint8_t>(v);
  return out;
}

std::string Hex(const NavCommand& c) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                c[7]);
  return text;
}

}  // namespace brambling::test
