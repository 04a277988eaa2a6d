// Project fields at the edges of their types reach the renderer's
// arithmetic: every result must be the exact one, computed without
// overflow (the sanitizer build checks the arithmetic itself).
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "model/example_project.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "model/project.h"
#include "mux/nav_pack.h"
#include "render/decorations.h"
#include "render/page_renderer.h"

namespace brambling {
namespace {

// The shading inside a gradation box, written out in 64 bits.
int ExpectedGradation(bool second, int64_t r, int64_t h) {
  const int64_t m = h / 2;
  if (m == 0) return 0;
  const int64_t d = r > m ? r - m : m - r;
  return static_cast<int>(second ? d * 64 / m : (m - d) * 64 / m);
}

TEST(HostileFields, GradationOfATallBoxIsExact) {
  struct Case {
    int row, height;
  };
  const Case cases[] = {
      {1, 100'000'000},   {50'000'000, 100'000'000},  {99'999'998, 100'000'000},
      {1, (1 << 30) - 1}, {(1 << 29), (1 << 30) - 1}, {(1 << 30) - 3, (1 << 30) - 1},
  };
  for (const bool second : {false, true}) {
    const Decoration decoration{static_cast<int>(second ? DecorationKind::Gradation2 : DecorationKind::Gradation1), 0,
                                0};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "second " << second << " row " << c.row << " height " << c.height);
      const int expected = ExpectedGradation(second, c.row, c.height);
      EXPECT_EQ(DecorationAt(decoration, 10, c.row, 100, c.height).delta, expected);
      EXPECT_EQ(DecorateChannel(100, decoration, 10, c.row, 100, c.height, 0), std::clamp(100 + expected, 0, 255));
    }
  }
}

// Every word of a page record but its three counts (which a loaded file has
// checked) set to the edges of the int range in turn: the page renders, and
// the highlight the NAV packs carry keeps every button box inside the frame
// and every neighbour and the forced selection among the page's buttons.
// The editor's clamps take the same words.
TEST(HostileFields, EveryPageWordAtTheIntEdges) {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  ASSERT_EQ(MakeExampleProject(*project), 0);
  const int page = 0;
  MenuPage& p = project->pages[page];
  ASSERT_GT(p.menuButtonCount, 1);
  ASSERT_GT(p.linkButtonCount, 1);
  const std::size_t counts[] = {offsetof(MenuPage, labelCount), offsetof(MenuPage, menuButtonCount),
                                offsetof(MenuPage, linkButtonCount)};
  PageRenderer renderer;
  auto raster = std::make_unique<PageRaster>();
  auto mask = std::make_unique<HighlightMask>();
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&p);
  for (std::size_t offset = offsetof(MenuPage, background); offset < sizeof(MenuPage); offset += 4) {
    if (std::find(std::begin(counts), std::end(counts), offset) != std::end(counts)) continue;
    int32_t kept;
    std::memcpy(&kept, bytes + offset, 4);
    for (const int32_t value : {INT_MIN, -(1 << 30), (1 << 30), INT_MAX}) {
      SCOPED_TRACE(testing::Message() << "page byte " << offset << " = " << value);
      std::memcpy(bytes + offset, &value, 4);
      PageRenderer::FillPageColour(*project, page, *raster);
      mask->Clear();
      renderer.RenderPageItems(*project, page, *raster, *mask);

      const HighlightInfo info = MenuPageHighlight(*project, page, 0);
      ASSERT_EQ(info.buttonCount, p.menuButtonCount + p.linkButtonCount);
      EXPECT_LE(info.forcedSelected, info.buttonCount);
      for (int b = 0; b < info.buttonCount; ++b) {
        const ButtonEntry& e = info.buttons[b];
        EXPECT_TRUE(0 <= e.x0 && e.x0 <= e.x1 && e.x1 < kFrameWidth) << "button " << b + 1;
        EXPECT_TRUE(0 <= e.y0 && e.y0 <= e.y1 && e.y1 < kFrameHeight) << "button " << b + 1;
        for (const int to : {e.up, e.down, e.left, e.right})
          EXPECT_TRUE(to >= 1 && to <= info.buttonCount) << "button " << b + 1 << " to " << to;
      }

      for (int i = 0; i < LabelCountOf(p); ++i) {
        int x = p.labelX[i], y = p.labelY[i], w = p.labelWidth[i], h = p.labelHeight[i];
        ClampLabelBox(p.labelFontSize[i], x, y, w, h);
      }
      MenuButtonStyle m = p.menuButtons;
      ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width,
                    m.height, m.gapX, m.gapY);
      LinkButtonStyle l = p.linkButtons;
      ClampLinkRow(p.linkButtonCount, l.fontSize, l.originX, l.originY, l.width, l.height, l.gapX);
    }
    std::memcpy(bytes + offset, &kept, 4);
  }
}

}  // namespace
}  // namespace brambling
