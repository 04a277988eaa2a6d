// Project files: patches laid over a valid project (the bundled example
// with a picture background), so the counts, texts, commands and geometry
// are reached, then the file read back, every touched page rendered as the
// disc shows it, and for about one input in 64 the whole menu build into a
// scratch folder.
//
// Input: records of [region:1][offset:3][length:1][bytes:length]; the region
// picks a part of the body (settings, pages, slot texts, commands, sizes,
// paths, fonts, clipboard) so that short inputs hit every part.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "disc/build_driver.h"
#include "disc/build_run.h"
#include "disc/main_feature_settings.h"
#include "edit/encode_options_values.h"
#include "edit/main_feature_dialog_values.h"
#include "fuzz_common.h"
#include "model/example_project.h"
#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "picture/picture_input.h"
#include "render/page_renderer.h"

using namespace brambling;

namespace {

struct Region {
  std::size_t begin;
  std::size_t size;
};

// Offsets in the file (magic first).
constexpr std::size_t kBody = kProjectMagicSize;
const Region kRegions[8] = {
    {0, kBody + offsetof(Project, projectPath) + kPathSize},
    {kBody + offsetof(Project, pages), sizeof(MenuPage) * kMaxPages + sizeof(int32_t)},
    {kBody + offsetof(Project, slotText), sizeof(Project::slotText)},
    {kBody + offsetof(Project, slotCommand), sizeof(Project::slotCommand)},
    {kBody + offsetof(Project, slotFontSize), sizeof(Project::slotFontSize)},
    {kBody + offsetof(Project, slotPath), sizeof(Project::slotPath)},
    {kBody + offsetof(Project, vtsScroll), offsetof(Project, clipboardPage) - offsetof(Project, vtsScroll)},
    {kBody + offsetof(Project, clipboardPage), kProjectSize - offsetof(Project, clipboardPage)},
};

std::vector<uint8_t> BaseFile() {
  auto project = NewZeroedProject();
  const std::string& folder = fuzz::ScratchFolder();
  ApplyStartupDefaults(*project, fuzz::ScratchHost().programDirectory.dos.c_str());
  if (MakeExampleProject(*project) != 0) std::abort();
  const std::string picture = folder + "background.bmp";
  if (!WriteExampleBackground(picture)) std::abort();
  auto dos = fuzz::ScratchHost().drives.ToDos(picture);
  if (!dos) std::abort();
  UseExampleBackground(*project, *dos);
  project->mainFeatureLength = 2;
  const std::string path = folder + "base.prj";
  if (WriteProjectFile(*project, path) != 0) std::abort();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes(kProjectFileSize);
  if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
  return bytes;
}

int PageOfOffset(std::size_t offset) {
  const std::size_t pages = kBody + offsetof(Project, pages);
  if (offset < pages || offset >= pages + sizeof(MenuPage) * kMaxPages) return -1;
  return static_cast<int>((offset - pages) / sizeof(MenuPage));
}

// The slot a patch of the four slot arrays falls in, else -1.
int SlotOfOffset(std::size_t offset) {
  struct Array {
    std::size_t begin, element;
  };
  const Array arrays[] = {{offsetof(Project, slotText), kTextSize},
                          {offsetof(Project, slotCommand), sizeof(SlotCommand)},
                          {offsetof(Project, slotFontSize), 1},
                          {offsetof(Project, slotPath), kPathSize}};
  for (const Array& array : arrays) {
    const std::size_t begin = kBody + array.begin;
    if (offset >= begin && offset < begin + array.element * kSlotCapacity)
      return static_cast<int>((offset - begin) / array.element);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<uint8_t> base = BaseFile();
  fuzz::EnsureGui();
  fuzz::PinJpegModule(BRAMBLING_FUZZ_BL_EXT);
  static std::vector<uint8_t> file;
  file = base;
  std::set<int> pages;
  std::set<int> slots;
  fuzz::InputCursor in(data, size);
  // A hash of the whole input picks the builds, so mutants of a building
  // input mostly do not build again and about one input in 64 does.
  uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  const bool build = hash % 64 == 0;
  int records = 0;
  while (in.left() >= 5 && records++ < 64) {
    const int regionIndex = in.Take(1) & 7;
    const Region& region = kRegions[regionIndex];
    if (regionIndex == 0 || regionIndex == 6) pages.insert(0);
    const std::size_t offset = region.begin + in.Take(3) % region.size;
    const std::size_t length = std::min<std::size_t>(in.Take(1), in.left());
    const std::size_t room = std::min(length, file.size() - offset);
    std::memcpy(file.data() + offset, in.rest(), room);
    in.Skip(length);
    if (int page = PageOfOffset(offset); page >= 0) pages.insert(page);
    if (int slot = SlotOfOffset(offset); slot >= 0) slots.insert(slot);
  }
  // Fewer bytes than a whole file exercise the short-read paths.
  std::size_t keep = file.size();
  if (size >= 2 && data[size - 1] == 0xA5) keep = (static_cast<std::size_t>(data[size - 2]) << 14) % file.size();
  const std::string path = fuzz::WriteScratchFile("fuzz.prj", file.data(), keep);

  // Reused: a refused file leaves it as it was, an accepted one replaces it.
  static auto project = NewZeroedProject();
  fuzz::YesMessageSink messages;
  if (ReadProjectFile(*project, path, messages) != kProjectFileOk) return 0;
  // Only the pages a patch reached are drawn (the settings and fonts reach
  // the first), so most inputs cost one page or none.
  for (int slot : slots)
    for (int page = 0; page < project->pageCount; ++page) {
      const int first = FirstSlotOf(*project, page);
      if (slot >= first && slot < first + kMenuSlotBase + project->pages[page].menuButtonCount) pages.insert(page);
    }

  static PictureLoader loader(fuzz::ScratchHost(), nullptr);
  static PageRenderer renderer;
  static auto raster = std::make_unique<PageRaster>();
  static auto mask = std::make_unique<HighlightMask>();
  for (int page : pages)
    if (page < project->pageCount) renderer.RenderPageForDisc(*project, page, loader, *raster, *mask);

  // What the editor and the dialogs do with the stored words when they open:
  // the geometry clamps of every touched page and the settings dialogs'
  // entries.
  for (int page : pages) {
    MenuPage p = project->pages[page];
    for (int i = 0; i < kMaxLabels; ++i)
      ClampLabelBox(p.labelFontSize[i], p.labelX[i], p.labelY[i], p.labelWidth[i], p.labelHeight[i]);
    MenuButtonStyle& m = p.menuButtons;
    ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width, m.height,
                  m.gapX, m.gapY);
    LinkButtonStyle& l = p.linkButtons;
    ClampLinkRow(p.linkButtonCount, l.fontSize, l.originX, l.originY, l.width, l.height, l.gapX);
  }
  MainFeatureDialogValuesOf(*project);
  EncodeOptionsValuesOf(*project);

  if (build) {
    // A short main feature of a plain colour keeps a build within a second.
    project->mainFeatureLength = std::clamp(project->mainFeatureLength, 0, 4);
    project->mainFeatureSource &= 0x7FFFFFFF;
    BuildRun run;
    NullBuildHost ui;
    MakeMenusRequest request;
    request.outputFolderText = fuzz::ScratchHost().programDirectory.dos + "OUT\\";
    request.jpegModulePath = BRAMBLING_FUZZ_BL_EXT;
    MakeMenus(*project, fuzz::ScratchHost(), run, ui, messages, request);
  }
  return 0;
}
