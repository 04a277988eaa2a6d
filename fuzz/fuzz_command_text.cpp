// The command code box: any text parsed as eight command bytes; a code
// that parses must show again as the same code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nav/button_command.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto bytes = ParseCommandText(text);
  if (!bytes) return 0;
  for (int category = 0; category <= 16; ++category) {
    const std::string shown = CommandDisplayText(category, data[0], data[size / 2], *bytes, data[size - 1] % 40);
    (void)shown;
  }
  const std::string typed = CommandDisplayText(16, 0, 0, *bytes, 1);
  auto again = ParseCommandText(typed);
  if (!again || *again != *bytes) std::abort();
  return 0;
}
