// The editor takes a page's words straight from a project file: canvas
// boxes, drags and the label and button tools at the edges of the int range
// give the result of their rules computed exactly (each stored word
// saturated to the int range), not a wrapped one (the sanitizer build checks
// the arithmetic itself).
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "edit/drag_session.h"
#include "edit/hit_testing.h"
#include "edit/item_operations.h"
#include "edit/label_dialog_values.h"
#include "edit/page_geometry.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::EditorBench;
using test::ProjectWithPages;

// A drag from the point by (dx, dy) as the canvas runs it; false when the
// press refuses.
bool Drag(MenuPage& page, ClientPoint from, int dx, int dy) {
  DragSession drag;
  if (!drag.Begin(page, from, Modifiers{}).dragging) return false;
  std::optional<DragSession::Release> release = drag.End({from.x + dx, from.y + dy}, Modifiers{});
  if (release) ApplyDrag(page, release->start, release->dx, release->dy);
  return true;
}

std::array<int, 4> LabelWords(const MenuPage& p, int i) {
  return {p.labelX[i], p.labelY[i], p.labelWidth[i], p.labelHeight[i]};
}

TEST(HostileFields, CanvasBoxOfAFarItemSaturates) {
  auto project = ProjectWithPages({{}});
  MenuPage& page = project->pages[0];
  page.labelX[0] = INT_MAX;  // the item box: x and width 2^30 - 1 each
  page.labelWidth[0] = INT_MAX;
  const ClientBox box = LabelBox(page, 0);
  EXPECT_EQ(box.left, (1 << 30) - 1 + kCanvasLeft);
  EXPECT_EQ(box.right, INT_MAX);
  EXPECT_EQ(HitTest(page, {kCanvasRight - 1, 60}, Modifiers{}).kind, ItemKind::None);
}

TEST(HostileFields, DragsOfHostileWordsAreExact) {
  struct Case {
    const char* name;
    void (*set)(MenuPage&);
    ClientPoint from;
    int dx, dy;
    std::array<int, 6> expected;  // label 0: x, y, w, h; buttons: origin, size, gaps
    std::array<int, 6> (*words)(const MenuPage&);
  };
  auto label = [](const MenuPage& p) {
    const std::array<int, 4> w = LabelWords(p, 0);
    return std::array<int, 6>{w[0], w[1], w[2], w[3], 0, 0};
  };
  auto grid = [](const MenuPage& p) {
    const MenuButtonStyle& m = p.menuButtons;
    return std::array<int, 6>{m.originX, m.originY, m.width, m.height, m.gapX, m.gapY};
  };
  auto row = [](const MenuPage& p) {
    const LinkButtonStyle& l = p.linkButtons;
    return std::array<int, 6>{l.originX, l.originY, l.width, l.height, l.gapX, 0};
  };
  const Case cases[] = {
      // The left edge of a label INT_MAX wide moved 5 to the left: the width
      // INT_MAX + 5 is limited to the room right of x = 95.
      {"label left edge",
       [](MenuPage& p) {
         p.labelX[0] = 100, p.labelY[0] = 100, p.labelWidth[0] = INT_MAX, p.labelHeight[0] = 30;
         p.labelFontSize[0] = 16;
         p.menuButtons.originY = 300;  // clear of the press
       },
       {111, 120},
       -5,
       0,
       {95, 100, 625, 30, 0, 0},
       label},
      // Button 0 of two columns INT_MAX wide moved: 720 - 2 x width.
      {"menu grid move",
       [](MenuPage& p) {
         p.menuButtonCount = 2;
         MenuButtonStyle& m = p.menuButtons;
         m.itemsPerLine = 1, m.horizontal = 0, m.originX = 70, m.originY = 100, m.width = INT_MAX, m.height = 40;
         m.gapX = 30, m.gapY = 10, m.fontSize = 24;
       },
       {200, 130},
       10,
       0,
       {0, 100, 360, 40, 0, 10},
       grid},
      // The first of two link buttons INT_MAX wide sets the gap: x + 720 - 2 x width.
      {"link row gap",
       [](MenuPage& p) {
         LinkButtonStyle& l = p.linkButtons;
         l.originX = -80, l.originY = -30, l.width = INT_MAX, l.height = 30, l.gapX = 10, l.fontSize = 22;
       },
       {100, 440},
       10,
       0,
       {0, -30, 360, 30, 0, 0},
       row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto project = ProjectWithPages({{}});
    MenuPage& page = project->pages[0];
    c.set(page);
    ASSERT_TRUE(Drag(page, c.from, c.dx, c.dy));
    EXPECT_EQ(c.words(page), c.expected);
  }
}

TEST(HostileFields, LabelAndButtonToolsOfHostileWordsAreExact) {
  // A label inserted after one at y = INT_MAX, INT_MAX high opens its dialog
  // at the saturated y + height.
  {
    EditorBench b({{}});
    b.page().labelY[0] = INT_MAX, b.page().labelHeight[0] = INT_MAX;
    std::string openedY;
    b.dialogs.Script<LabelDialogValues>([&](DialogRequest<LabelDialogValues>& r) {
      openedY = r.values.y;
      return false;
    });
    b.editor.Run(EditCommand::InsertLabel, 0);
    EXPECT_EQ(openedY, std::to_string(INT_MAX));
  }
  // Aligning: labels INT_MAX - INT_MIN apart are not within 19 pixels.
  {
    EditorBench b({{}});
    MenuPage& page = b.page();
    page.labelCount = 2;
    page.labelX[0] = INT_MAX, page.labelY[0] = 0;
    page.labelX[1] = INT_MIN, page.labelY[1] = 100;
    b.editor.Run(EditCommand::AlignLabels, 0);
    EXPECT_EQ(page.labelX[1], INT_MIN);
    EXPECT_EQ(page.labelY[1], 100);
  }
  // Aspect fixes: 2 x width / 3 of the widest and the narrowest words.
  {
    EditorBench b({{}});
    MenuPage& page = b.page();
    page.labelX[0] = 10, page.labelY[0] = 100, page.labelWidth[0] = INT_MAX;
    b.editor.Run(EditCommand::LabelAspectFix, 0);
    EXPECT_EQ(page.labelHeight[0], 1431655764);
    EXPECT_EQ(page.labelY[0], 480 - 1431655764);

    page.menuButtonCount = 2;
    MenuButtonStyle& m = page.menuButtons;
    m.itemsPerLine = 5, m.horizontal = 0, m.originX = 70, m.originY = 100, m.fontSize = 24;
    m.width = INT_MIN + 1, m.height = 40, m.gapY = 10;
    b.editor.Run(EditCommand::MenuButtonAspectFix, 0);
    // Height -1431655764, the gap 10 + 40 + 1431655764, then the grid clamp:
    // the height raised to the font size, the gap to what two rows leave.
    EXPECT_EQ(m.height, 24);
    EXPECT_EQ(m.gapY, 480 - (100 + 2 * 24));
  }
}

}  // namespace
}  // namespace brambling
