// Flow-in text files: any bytes, as CP932 or UTF-8, poured into the labels
// (both forms) and the menu buttons (both directions) of a page of the
// example; the page must keep every invariant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "edit/flow_in.h"
#include "fuzz_common.h"
#include "model/example_project.h"
#include "model/project.h"
#include "platform/host_paths.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::unique_ptr<Project> base = [] {
    auto project = NewZeroedProject();
    ApplyStartupDefaults(*project, fuzz::ScratchHost().programDirectory.dos.c_str());
    if (MakeExampleProject(*project) != 0) std::abort();
    return project;
  }();
  static auto project = NewZeroedProject();
  *project = *base;
  const std::string path = fuzz::WriteScratchFile("flow.txt", data + 1, size - 1);
  const auto dos = fuzz::ScratchHost().drives.ToDos(path);
  if (!dos) std::abort();
  const std::optional<std::string> text = LoadFlowInText(fuzz::ScratchHost().drives, *dos);
  if (!text) return 0;
  const int page = data[0] % project->pageCount;
  switch ((data[0] >> 4) & 3) {
    case 0: FlowInLabelGroup(*project, page, (data[0] & 8) != 0, *text); break;
    case 1: FlowInOneLabel(*project, page, data[0] & 7, *text); break;
    default: FlowInMenuButtons(*project, page, (data[0] & 8) != 0, *text); break;
  }
  if (!ValidateProjectInvariants(*project)) std::abort();
  return 0;
}
