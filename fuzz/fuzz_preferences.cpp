// The preferences file (brambling.DAT): any bytes read over the start-up
// defaults of the bundled example; whatever is taken must leave a project
// the renderer can draw, so the first page is then rendered as the disc
// shows it (the settings read are the project's, the same for every page).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_common.h"
#include "model/example_project.h"
#include "model/preferences.h"
#include "model/project.h"
#include "picture/picture_input.h"
#include "render/page_renderer.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::EnsureGui();
  static const std::unique_ptr<Project> base = [] {
    auto project = NewZeroedProject();
    ApplyStartupDefaults(*project, fuzz::ScratchHost().programDirectory.dos.c_str());
    if (MakeExampleProject(*project) != 0) std::abort();
    return project;
  }();
  const std::string path = fuzz::WriteScratchFile("fuzz.DAT", data, size);
  static auto project = NewZeroedProject();
  std::memcpy(static_cast<void*>(project.get()), base.get(), kProjectSize);
  ReadPreferences(*project, path);

  static PictureLoader loader(fuzz::ScratchHost(), nullptr);
  static PageRenderer renderer;
  static auto raster = std::make_unique<PageRaster>();
  static auto mask = std::make_unique<HighlightMask>();
  if (project->pageCount > 0) renderer.RenderPageForDisc(*project, 0, loader, *raster, *mask);
  return 0;
}
