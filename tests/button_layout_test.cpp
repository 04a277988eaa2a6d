/*
 * Checks the boxes computed for a menu page's own buttons and for its link buttons: exact
 * positions for ordinary settings, bounds for extreme ones. The tests set up pages in a zeroed
 * project through SetUpMenuPage, may then change fields directly, and read the boxes back without
 * building a disc.
 */
#include "model/item_boxes.h"

#include <gtest/gtest.h>

#include "support/navpack_streams.h"

namespace brambling {

// Stands outside the unnamed namespace so that argument-dependent lookup finds it when gtest
// prints a failed comparison.
std::ostream& operator<<(std::ostream& out, const ItemRect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// Neighbours are 230 apart across and 50 down. At 5 per line, index 5 opens the second line: x 70
// + 230 = 300 in columns, y 100 + 50 = 150 in rows.
TEST(ButtonLayout, MenuButtonsFillColumnsOrRows) {
  auto project = NewZeroedProject();
  struct Case {
    int count, perLine;
    bool horizontal;
    int index;
    ItemRect rect;
  } cases[] = {
      {7, 5, false, 0, {70, 100, 200, 40}},  {7, 5, false, 4, {70, 300, 200, 40}},
      {7, 5, false, 5, {300, 100, 200, 40}}, {7, 5, true, 4, {990, 100, 200, 40}},
      {7, 5, true, 5, {70, 150, 200, 40}},   {2, 5, false, 1, {70, 150, 200, 40}},  // one column of two
      {2, 5, true, 1, {300, 100, 200, 40}},                                         // one row of two
      {3, 0, false, 2, {530, 100, 200, 40}},                                        // 0 per line: 1
      {3, -4, true, 2, {70, 200, 200, 40}},
  };
  for (const Case& c : cases) {
    MenuPage& page = test::SetUpMenuPage(*project, c.count, c.perLine, c.horizontal, 0);
    EXPECT_EQ(MenuButtonRect(page, c.index), c.rect)
        << c.count << "/" << c.perLine << "/" << c.horizontal << " #" << c.index;
  }
}

// The row is placed from its right end. With origin 0, four buttons of width 50 at steps of 60
// span 230, so they start at 720 - 230 = 490.
TEST(ButtonLayout, LinkButtonsStandAgainstTheBottomRightCorner) {
  auto project = NewZeroedProject();
  MenuPage& page = test::SetUpMenuPage(*project, 1, 5, false, 2);
  EXPECT_EQ(LinkButtonRect(page, 0), (ItemRect{530, 420, 50, 30}));
  EXPECT_EQ(LinkButtonRect(page, 1), (ItemRect{590, 420, 50, 30}));
  page.linkButtonCount = 4;
  page.linkButtons.originX = 0;
  page.linkButtons.originY = 0;
  EXPECT_EQ(LinkButtonRect(page, 0), (ItemRect{490, 450, 50, 30}));
  EXPECT_EQ(LinkButtonRect(page, 3), (ItemRect{670, 450, 50, 30}));
  page.linkButtons.originX = -1000;  // raised to the frame's edge
  page.linkButtons.originY = -1000;
  EXPECT_EQ(LinkButtonRect(page, 1), (ItemRect{60, 0, 50, 30}));
}

// Counts are clamped first, 1000 to 36 and -7 to 0, so index 35 is the last button.
TEST(ButtonLayout, HostileFieldsGiveBoundedBoxes) {
  auto project = NewZeroedProject();
  MenuPage& page = test::SetUpMenuPage(*project, 1000, 1, false, -7);
  page.menuButtons.originY = 2000000000;
  page.menuButtons.height = 2000000000;
  page.menuButtons.width = -5;
  EXPECT_EQ(MenuButtonCountOf(page), 36);
  EXPECT_EQ(LinkButtonCountOf(page), 0);
  const ItemRect last = MenuButtonRect(page, 35);
  EXPECT_TRUE(last.empty());  // a negative width gives no box
  EXPECT_GT(last.y, 0);
  EXPECT_GT(last.y + last.height, last.y);  // no overflow
  page.linkButtonCount = 4;
  page.linkButtons.width = 2000000000;
  page.linkButtons.gapX = 2000000000;
  const ItemRect link = LinkButtonRect(page, 3);
  EXPECT_GE(link.x, 0);
  EXPECT_GT(link.x + link.width, link.x);
}

}  // namespace
}  // namespace brambling
