#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "model/item_boxes.h"
#include "render/text_lines.h"
#include "support/render_fixtures.h"

namespace brambling {
namespace {

MenuPage NewPage() {
  MenuPage page;
  test::SetNewPageValues(page);
  return page;
}

TEST(MenuButtonLayout, FillsColumnsTopToBottomThenRowsWhenHorizontal) {
  MenuPage page = NewPage();
  page.menuButtonCount = 7;
  page.menuButtons.itemsPerLine = 3;
  // originX 70, originY 100, 200 x 40, gaps 30 and 10.
  EXPECT_EQ(MenuButtonRect(page, 0), (ItemRect{70, 100, 200, 40}));
  EXPECT_EQ(MenuButtonRect(page, 2), (ItemRect{70, 200, 200, 40}));
  EXPECT_EQ(MenuButtonRect(page, 3), (ItemRect{300, 100, 200, 40}));
  EXPECT_EQ(MenuButtonRect(page, 6), (ItemRect{530, 100, 200, 40}));
  page.menuButtons.horizontal = 1;
  EXPECT_EQ(MenuButtonRect(page, 2), (ItemRect{530, 100, 200, 40}));
  EXPECT_EQ(MenuButtonRect(page, 3), (ItemRect{70, 150, 200, 40}));
}

TEST(MenuButtonLayout, LineLengthIsLoweredToTheButtonCount) {
  MenuPage page = NewPage();
  page.menuButtonCount = 2;  // items per line 5 becomes 2: one column
  EXPECT_EQ(MenuGridLineLength(page), 2);
  EXPECT_EQ(MenuButtonRect(page, 1), (ItemRect{70, 150, 200, 40}));
  page.menuButtons.horizontal = 1;  // one row
  EXPECT_EQ(MenuButtonRect(page, 1), (ItemRect{300, 100, 200, 40}));
}

TEST(MenuButtonLayout, HostileLineLengthsAndSizesStayFinite) {
  MenuPage page = NewPage();
  page.menuButtonCount = 1000;
  EXPECT_EQ(MenuButtonCountOf(page), 36);
  for (int itemsPerLine : {0, -7, INT_MIN, INT_MAX}) {
    page.menuButtons.itemsPerLine = itemsPerLine;
    EXPECT_GE(MenuGridLineLength(page), 1);
  }
  page.menuButtons.itemsPerLine = 1;
  page.menuButtons.width = INT_MAX;
  page.menuButtons.gapX = INT_MAX;  // one button per column: button 35 is in column 35
  const ItemRect r = MenuButtonRect(page, 35);
  EXPECT_EQ(r.x, (1 << 30) - 1);  // saturated, not wrapped
  EXPECT_LT(int64_t{r.x} + r.width, int64_t{INT_MAX});
  page.menuButtonCount = -4;
  EXPECT_EQ(MenuButtonCountOf(page), 0);
}

TEST(LinkButtonLayout, RowStandsAgainstTheBottomRightCorner) {
  MenuPage page = NewPage();  // 2 buttons 50 x 30, gap 10, offsets -80 and -30
  // xs = 720 - (10 + 100) - 80 = 530, ys = 480 - 30 - 30 = 420.
  EXPECT_EQ(LinkButtonRect(page, 0), (ItemRect{530, 420, 50, 30}));
  EXPECT_EQ(LinkButtonRect(page, 1), (ItemRect{590, 420, 50, 30}));
  page.linkButtons.originX = -1000;  // raised to 0
  page.linkButtons.originY = -1000;
  EXPECT_EQ(LinkButtonRect(page, 0), (ItemRect{0, 0, 50, 30}));
  page.linkButtonCount = 9;
  EXPECT_EQ(LinkButtonCountOf(page), 4);
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : SplitTextLines(text)) out.emplace_back(line);
  return out;
}

TEST(SplitTextLines, SplitsAtDoubleSlashOutsideTwoByteCharacters) {
  using L = std::vector<std::string>;
  struct Case {
    std::string text;
    L lines;
  } cases[] = {
      {"", {""}},
      {"A//B//C", {"A", "B", "C"}},
      {"///", {"", "/"}},
      {"A/B", {"A/B"}},
      {"A//", {"A", ""}},
      // 0x81 0x2F is one character ("／" family lead byte with a '/' trail):
      // its trail byte does not start a separator.
      {"\x81\x2F/A", {"\x81\x2F/A"}},
      {"\x82\xA0//\x82\xA2", {"\x82\xA0", "\x82\xA2"}},
      // A lead byte alone at the end is dropped and ends the text.
      {"AB\x82", {"AB"}},
      {"A//\x82", {"A", ""}},
      // Half-width katakana (0xA1..0xDF) are single bytes.
      {"\xB1//\xB2", {"\xB1", "\xB2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace brambling
