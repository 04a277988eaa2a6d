// The preferences file (brambling.DAT): any bytes read over the start-up
// defaults; whatever is taken must leave a project the renderer can draw.
#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"
#include "model/preferences.h"
#include "model/project.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile("fuzz.DAT", data, size);
  static auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, fuzz::ScratchHost().programDirectory.dos.c_str());
  ReadPreferences(*project, path);
  return 0;
}
