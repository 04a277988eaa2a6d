// The font list (bl_font.txt): any text appended to the built-in names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_common.h"
#include "model/font_list.h"
#include "model/project.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, fuzz::ScratchHost().programDirectory.dos.c_str());
  AppendFontNames(*project, std::string_view(reinterpret_cast<const char*>(data), size));
  if (project->fontCount < 0 || project->fontCount > kMaxFonts) std::abort();
  return 0;
}
