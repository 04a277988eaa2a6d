// The project as JSON: any text imported over a project; an accepted text
// must give a project the file reader accepts, and exporting it and
// importing the export must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_common.h"
#include "model/project.h"
#include "project_text/project_json.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const HostContext& host = fuzz::ScratchHost();
  const ProjectJsonPlace place{host.drives, fuzz::ScratchFolder()};
  const ProjectImportDefaults defaults{host.programDirectory.dos, host.programDirectory.dos + "FUZZ.PRJ"};
  static auto project = NewZeroedProject();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ImportProjectJson(text, place, defaults, *project).ok) return 0;
  if (!ValidateProjectInvariants(*project)) std::abort();
  const std::string exported = ExportProjectJson(*project, place);
  static auto again = NewZeroedProject();
  if (!ImportProjectJson(exported, place, defaults, *again).ok) std::abort();
  if (std::memcmp(project.get(), again.get(), sizeof(Project)) != 0) std::abort();
  return 0;
}
