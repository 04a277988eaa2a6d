// A full page and the items-only repaint of the editor, on a page with 16
// labels, 36 menu buttons and 4 link buttons over a plain colour.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/frame_buffers.h"
#include "base/sjis.h"
#include "model/project.h"
#include "render/page_renderer.h"

namespace brambling {
namespace {

// Fills the page's fields directly instead of going through InsertPage, so the slot texts must be
// written to the places the renderer reads: labels from slot 0, menu and link buttons from their
// base slots.
std::unique_ptr<Project> BusyPage() {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  ClearPageStore(*project);
  project->pageCount = 1;
  MenuPage& p = project->pages[0];
  p.background = 0x203040;
  p.labelCount = 16;
  for (int i = 0; i < 16; ++i) {
    // Four columns at x = 20, 195, 370 and 545. The rows are 13 apart but 30 high, so each label
    // overlaps the next row by 17 pixels; the last one starts at 545, 43.
    p.labelX[i] = 20 + (i % 4) * 175;
    p.labelY[i] = 4 + (i / 4) * 13;
    p.labelWidth[i] = 170;
    p.labelHeight[i] = 30;
    p.labelFont[i] = i % 4;
    p.labelFontSize[i] = 16 + 2 * (i % 4);
    p.labelLeftMargin[i] = 6;
    p.labelStyle[i] = i % 16;
    p.labelBackColour[i] = 0xC0C080;
    p.labelBackTransparency[i] = i % 16;
    p.labelTextColour[i] = 0xF0F0F0;
    // The shift binds before the or: i = 8 gives 1 << 16 | 0xF3 = 0x100F3.
    p.labelDecoration[i] = (i % 7) << 16 | 0xF3;
    SetFieldText(project->slotText[i], "\x83\x89\x83\x78\x83\x8b Label//\x93\xf1\x8d\x73\x96\xda");  // ラベル / 二行目
  }
  p.menuButtonCount = 36;
  // The values go by position, so a field added to or moved in the struct shifts the meaning of
  // those after it.
  p.menuButtons = {9,  0,        20, 60,       160,     36,         10, 6,        1,  20, 8,
                   11, 0x4080C0, 12, 0xF0F0F0, 0x500F3, 0x01C0C0E0, 8,  0xF0F0F0, 11, 256};
  p.linkButtonCount = 4;
  p.linkButtons = {-20, -10, 50, 30, 10, 3, 22, 3, 9, 0x004080, 15, 0xF0F0F0, 0x300F3, 0xC0C0E0, 8, 0xF0F0F0, 11};
  for (int i = 0; i < 36; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "\x83\x7b\x83\x5e\x83\x93%d Chapter", i + 1);  // ボタン n
    SetFieldText(project->slotText[kMenuSlotBase + i], name);
  }
  for (int i = 0; i < 4; ++i) SetFieldText(project->slotText[kLinkSlotBase + i], i % 2 ? ">" : "<");
  return project;
}

void BM_FullPageRender(benchmark::State& state) {
  auto project = BusyPage();
  // One renderer serves all passes, so from the second pass on it meets texts it has drawn before.
  PageRenderer renderer;
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  for (auto _ : state) {
    // The order is from back to front: the colour covers what the last pass left, then come the
    // label images, then the items on top.
    PageRenderer::FillPageColour(*project, 0, *raster);
    renderer.PasteLabelImages(*project, 0, *raster);
    mask->Clear();
    renderer.RenderPageItems(*project, 0, *raster, *mask);
    benchmark::DoNotOptimize(raster->data.data());
  }
}
BENCHMARK(BM_FullPageRender)->Unit(benchmark::kMillisecond);

// The same with texts that change every time, as page after page of a
// build: every line is new to the renderer.
void BM_FullPageRenderNewTexts(benchmark::State& state) {
  auto project = BusyPage();
  PageRenderer renderer;
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  int round = 0;
  for (auto _ : state) {
    // Writing the new texts is kept out of the measured time.
    state.PauseTiming();
    ++round;
    for (int slot = 0; slot < kMenuSlotBase + 36; ++slot) {
      char text[64];
      // The dot keeps the texts unique: round 1 with slot 12 gives 1.12, round 11 with slot 2
      // gives 11.2, which would otherwise both read 112.
      std::snprintf(text, sizeof text, "\x83\x7b\x83\x5e\x83\x93 %d.%d", round, slot);
      SetFieldText(project->slotText[slot], text);
    }
    state.ResumeTiming();
    PageRenderer::FillPageColour(*project, 0, *raster);
    renderer.PasteLabelImages(*project, 0, *raster);
    mask->Clear();
    renderer.RenderPageItems(*project, 0, *raster, *mask);
    benchmark::DoNotOptimize(raster->data.data());
  }
}
BENCHMARK(BM_FullPageRenderNewTexts)->Unit(benchmark::kMillisecond);

// The editor's repaint after an item edit: restore the background layer,
// render the items.
void BM_ItemsOnlyRepaint(benchmark::State& state) {
  auto project = BusyPage();
  PageRenderer renderer;
  auto layer = std::make_unique<PageRaster>();
  // The layer is painted once, outside the timing, and only read afterwards.
  PageRenderer::FillPageColour(*project, 0, *layer);
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  for (auto _ : state) {
    // Copies the whole layer, which wipes out the items of the previous pass. The length comes
    // from layer, so raster must be at least as large; both are default-made PageRasters.
    std::memcpy(raster->data.data(), layer->data.data(), layer->data.size());
    renderer.RenderPageItems(*project, 0, *raster, *mask);
    benchmark::DoNotOptimize(raster->data.data());
  }
}
BENCHMARK(BM_ItemsOnlyRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brambling
BENCHMARK_MAIN();
