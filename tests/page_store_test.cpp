/*
 * Checks that menu pages and their slots stay in step when pages are inserted, removed, found and
 * counted. A page owns a run of slots: 16 for labels, 4 for link buttons and one per menu button.
 * Runs follow one another in page order, so a page's first slot depends on the menu button counts
 * of the pages before it. Tests append pages, change fields directly, mark the slot texts and then
 * look at which slots moved. The clamp tests need no store, and the last test puts the example
 * project through the same lookups.
 */
#include "model/page_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/sjis.h"
#include "model/example_project.h"
#include "model/project.h"
#include "platform/host_paths.h"
#include "support/recorders.h"

namespace brambling {
namespace {

using test::RecordingSink;

// Takes the project as raw bytes, so comparing two copies finds a change in any field. This relies
// on Project being one flat block without pointers.
std::string BodyOf(const Project& p) { return std::string(reinterpret_cast<const char*>(&p), kProjectSize); }
std::string Text(const Project& p, int slot) { return std::string(FieldText(p.slotText[slot])); }
// Text that cannot be converted becomes "?", so the comparison fails with a readable value instead
// of reading an empty optional.
std::string Utf8(std::string_view cp932) { return Cp932ToUtf8(cp932).value_or("?"); }

// Every slot text names its slot, so moves can be followed.
void MarkSlots(Project& p) {
  // Covers the whole store, including slots no page uses yet, so stale texts can be told from
  // moved ones. It overwrites the default texts, so call it after the pages are made.
  for (int s = 0; s < kSlotCapacity; ++s) std::snprintf(p.slotText[s], kTextSize, "s%d", s);
}

// Appends the pages in the order given without sorting them, so callers list them in menu order.
// EXPECT is used because ASSERT needs a function that returns void.
std::unique_ptr<Project> Store(std::initializer_list<std::array<int, 3>> menus) {
  auto p = NewZeroedProject();
  for (const auto& [domain, vts, kind] : menus) EXPECT_EQ(InsertPage(*p, p->pageCount, domain, vts, kind), 0);
  return p;
}

TEST(PageStore, NewPageTakesTheCreationDefaults) {
  struct Case {
    int domain, kind;
    const char* name;
    uint8_t category;
    int32_t forcedSelect;
  } cases[] = {
      {TitleMenu, 0, "タイトルメニュー", 0, 256},  {TitleSet, 0, "ルートメニュー", 0, 256},
      {TitleSet, 1, "チャプターメニュー", 2, 256}, {TitleSet, 2, "音声メニュー", 11, 0},
      {TitleSet, 3, "字幕メニュー", 12, 0},        {TitleSet, 4, "アングルメニュー", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = NewZeroedProject();
    // Fills the pages with a known pattern first. A default that InsertPage failed to write would
    // show up as 0x5A5A5A5A instead of passing as a zero.
    std::memset(p->pages, 0x5A, sizeof p->pages);
    ASSERT_EQ(InsertPage(*p, 0, c.domain, c.domain == TitleSet ? 7 : 0, c.kind), 0);
    const MenuPage& page = p->pages[0];
    EXPECT_EQ(p->pageCount, 1);
    EXPECT_EQ(page.backgroundPath[0], 0);
    // Bit 31 is clear, so a new page starts with a plain colour and no picture.
    EXPECT_EQ(page.background, 0x80);
    EXPECT_EQ(page.domain, c.domain);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.vtsIndex, c.domain == TitleSet ? 7 : 0);
    EXPECT_EQ(page.firstPlay, 0);
    EXPECT_EQ(page.blind, 0);
    EXPECT_EQ(page.labelCount, 1);
    const int32_t label0[12] = {page.labelX[0],          page.labelY[0],
                                page.labelWidth[0],      page.labelHeight[0],
                                page.labelFont[0],       page.labelFontSize[0],
                                page.labelLeftMargin[0], page.labelStyle[0],
                                page.labelBackColour[0], page.labelBackTransparency[0],
                                page.labelTextColour[0], page.labelDecoration[0]};
    const int32_t expectedLabel[12] = {70, 40, 300, 50, 3, 28, 11, 3, 0xC0C080, 15, 0xF0F0F0, 0x200F3};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(label0[i], expectedLabel[i]) << "label column " << i;
    EXPECT_EQ(page.labelX[1], 0x5A5A5A5A);  // other labels keep what was there
    const int32_t expectedMenu[21] = {5,        0,       70,       100, 200,      40,       30,
                                      10,       3,       24,       8,   3,        0x4080C0, 15,
                                      0xF0F0F0, 0x400F3, 0xC0C0E0, 8,   0xF0F0F0, 11,       c.forcedSelect};
    int32_t menu[21];
    // Copies the style as 21 consecutive 32-bit values, so the order of its fields is checked too.
    // Only the last value differs between menus: 256 for title, root and chapter menus, 0 for the
    // other three.
    std::memcpy(menu, &page.menuButtons, sizeof menu);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(menu[i], expectedMenu[i]) << "menu style " << i;
    const int32_t expectedLink[17] = {-80,      -30, 50,       30,      10,       3, 22,       3, 1,
                                      0x004080, 15,  0xF0F0F0, 0x300F3, 0xC0C0E0, 8, 0xF0F0F0, 11};
    EXPECT_EQ(std::memcmp(&page.linkButtons, expectedLink, sizeof expectedLink), 0);
    EXPECT_EQ(page.menuButtonCount, 1);
    EXPECT_EQ(page.linkButtonCount, 2);

    EXPECT_EQ(Utf8(Text(*p, 0)), c.name);
    // Slots 0 to 15 belong to the labels, so the link buttons start at 16 and the menu buttons at
    // 20, even though the page shows only one label and two links.
    EXPECT_EQ(Utf8(Text(*p, 16)), " ≪");
    EXPECT_EQ(Utf8(Text(*p, 17)), " ≫");
    EXPECT_EQ(Text(*p, 18), "");
    EXPECT_EQ(Utf8(Text(*p, 20)), "メニュー１");
    // Category 10 is used for both link buttons: parameter 0 goes to the previous page and 1 to
    // the next. The category of the first menu button depends on the kind of menu.
    const SlotCommand previous = {{0}, 10, 0, 0, 0}, next = {{0}, 10, 1, 0, 0}, first = {{0}, c.category, 0, 0, 0};
    // The 12 bytes cover the 8 leading bytes and the four single-byte fields after them.
    EXPECT_EQ(std::memcmp(&p->slotCommand[16], &previous, 12), 0);
    EXPECT_EQ(std::memcmp(&p->slotCommand[17], &next, 12), 0);
    EXPECT_EQ(std::memcmp(&p->slotCommand[20], &first, 12), 0);
    // 16 + 4 + 1 = 21. All label and link slots count, shown or not.
    EXPECT_EQ(SlotsInUse(*p), 21);
  }
}

TEST(PageStore, FindMenuGivesTheFirstPageOrWhereItGoes) {
  // Title menu (1 page), VTS 3 root (2 pages), VTS 5 chapter (1 page).
  auto p = Store({{TitleMenu, 0, 0}, {TitleSet, 2, 0}, {TitleSet, 2, 0}, {TitleSet, 4, 1}});
  struct Case {
    int domain, vtsIndex, kind;
    bool found;
    int index;
  } cases[] =
      {
          {TitleMenu, 0, 0, true, 0},  {TitleMenu, 9, 3, true, 0},  // vtsIndex and kind are not compared
          {TitleSet, 2, 0, true, 1},   {TitleSet, 4, 1, true, 3},
          {TitleSet, 2, 4, false, 3},  // VTS 3 angle: between VTS 3 root and VTS 5 chapter
          {TitleSet, 3, 0, false, 3},  {TitleSet, 4, 0, false, 3},
          {TitleSet, 4, 2, false, 4},  {TitleSet, 0, 1, false, 1},
          {TitleSet, 98, 0, false, 4},  // append
      };
  for (const Case& c : cases) {
    // Pages are ordered by title menu first, then title set, then kind. A menu that exists gives
    // its first page, so set index 2, kind 0 gives 1 and not 2. A missing one gives the position
    // where inserting it keeps the order: set index 2, kind 4 comes after pages 1 and 2 and so
    // gives 3.
    MenuLocation at = FindMenu(*p, c.domain, c.vtsIndex, c.kind);
    EXPECT_EQ(at.found, c.found) << c.vtsIndex << "/" << c.kind;
    EXPECT_EQ(at.index, c.index) << c.vtsIndex << "/" << c.kind;
  }
  // Without a title menu, its place is still 0, ahead of all title sets.
  auto noTitle = Store({{TitleSet, 0, 0}});
  MenuLocation title = FindMenu(*noTitle, TitleMenu, 0, 0);
  EXPECT_FALSE(title.found);
  EXPECT_EQ(title.index, 0);
}

TEST(PageStore, InsertMovesLaterRecordsAndSlotsUp) {
  auto p = Store({{TitleMenu, 0, 0}, {TitleSet, 4, 1}});
  p->pages[1].menuButtonCount = 3;  // run of 23 slots at 21
  // Marked after the count is changed, so the names stand for the layout just before the
  // insertion.
  MarkSlots(*p);
  ASSERT_EQ(InsertPage(*p, 1, TitleSet, 2, 0), 0);
  EXPECT_EQ(p->pageCount, 3);
  EXPECT_EQ(p->pages[2].vtsIndex, 4);
  EXPECT_EQ(p->pages[2].menuButtonCount, 3);
  // The first page and the new one take 21 slots each, so the moved run starts at 42.
  EXPECT_EQ(FirstSlotOf(*p, 2), 42);
  // The run moves from 21..43 to 42..64, and the two ranges share slots 42 and 43. Copying upwards
  // from the lowest slot would overwrite these two before they were read, so the move has to start
  // at the top.
  for (int s = 0; s < 23; ++s) EXPECT_EQ(Text(*p, 42 + s), "s" + std::to_string(21 + s));
  EXPECT_EQ(Text(*p, 20), "s20");                   // the first page's run stays
  EXPECT_EQ(Utf8(Text(*p, 21)), "ルートメニュー");  // the new run
  EXPECT_EQ(Text(*p, 22), "s22");                   // label 1 keeps what the move left
  // 21 + 21 + 23 = 65.
  EXPECT_EQ(SlotsInUse(*p), 65);
}

TEST(PageStore, SlotLimitRefusesAndChangesNothing) {
  // 100 pages: 2,000 fixed slots plus the menu buttons that make up the total.
  auto fill = [](Project& p, int menuButtons) {
    // Sets the counts directly, without InsertPage, to reach an exact total. Pages get 36 buttons
    // each until the rest runs out: 1,580 gives 43 full pages and one with 32.
    p.pageCount = 100;
    for (int i = 0; i < 100; ++i) {
      int n = menuButtons > 36 ? 36 : menuButtons;
      p.pages[i].menuButtonCount = n;
      menuButtons -= n;
    }
  };
  auto p = NewZeroedProject();
  fill(*p, 1580);
  ASSERT_EQ(SlotsInUse(*p), 3580);
  const std::string before = BodyOf(*p);
  // A new page needs 21 slots, and 3,580 + 21 = 3,601 is more than the 3,584 there are.
  EXPECT_EQ(InsertPage(*p, 100, TitleSet, 0, 0), kInsertNoSlots);
  // The check has to come before anything is moved, or a refused insertion would leave the store
  // half changed.
  EXPECT_TRUE(BodyOf(*p) == before);

  RecordingSink mainWindow, editor;
  // The checked form returns the same code and also sends a message. The wording depends on the
  // window that asked, hence one recorder for each.
  EXPECT_EQ(InsertPageChecked(*p, 100, TitleSet, 0, 0, SlotLimitWording::MainWindow, mainWindow), kInsertNoSlots);
  EXPECT_EQ(InsertPageChecked(*p, 100, TitleSet, 0, 0, SlotLimitWording::Editor, editor), kInsertNoSlots);
  // Asserted first, because reading message 0 of an empty list would be undefined.
  ASSERT_EQ(mainWindow.messages.size(), 1u);
  EXPECT_EQ(mainWindow.messages[0].text, "メニュー項目数が規定値（1024）を超えました.");
  EXPECT_EQ(mainWindow.messages[0].title, "エラー");
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0].text, "メニューボタンの総数が規定値（1024）を越えました.");

  auto q = NewZeroedProject();
  fill(*q, 1563);
  ASSERT_EQ(SlotsInUse(*q), 3563);
  // 3,563 + 21 = 3,584, so an insertion that takes the very last slot is still accepted.
  EXPECT_EQ(InsertPage(*q, 100, TitleSet, 0, 0), kInsertDone);
  EXPECT_EQ(SlotsInUse(*q), 3584);
}

TEST(PageStore, OneHundredTwentyEightPagesOfEightButtonsFillEverySlot) {
  auto p = NewZeroedProject();
  for (int i = 0; i < kMaxPages; ++i) {
    // Five kinds for each title set, already in menu order, so each page can simply be appended.
    ASSERT_EQ(InsertPage(*p, i, TitleSet, i / 5, i % 5), kInsertDone) << i;
    p->pages[i].menuButtonCount = 8;  // the buttons of the slots past the run stay in range: nothing follows
  }
  // 128 * (16 + 4 + 8) = 3,584, so the page limit and the slot limit are reached together.
  EXPECT_EQ(SlotsInUse(*p), 3584);
  EXPECT_TRUE(ValidateProjectInvariants(*p));
  // Both limits are exceeded here, and the slot limit is the one reported. The page limit shows
  // only when there is room for slots.
  EXPECT_EQ(InsertPage(*p, 0, TitleMenu, 0, 0), kInsertNoSlots);

  // With room for slots, the page limit still holds; the caller's message comes first.
  for (int i = 0; i < kMaxPages; ++i) p->pages[i].menuButtonCount = 0;
  const std::string before = BodyOf(*p);
  EXPECT_EQ(InsertPage(*p, 0, TitleMenu, 0, 0), kInsertPageLimit);
  RecordingSink sink;
  EXPECT_EQ(InsertPageChecked(*p, 0, TitleMenu, 0, 0, SlotLimitWording::MainWindow, sink), kInsertPageLimit);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "ページ数が規定値（128）を超えました.");
  EXPECT_TRUE(BodyOf(*p) == before);

  // 2,560 fixed slots plus 9 + 127 * 8 = 1,025 buttons, one more than the store holds.
  p->pages[0].menuButtonCount = 9;
  for (int i = 1; i < kMaxPages; ++i) p->pages[i].menuButtonCount = 8;
  EXPECT_FALSE(ValidateProjectInvariants(*p));  // 3,585 slots
}

TEST(PageStore, InsertRefusesAPositionOutsideTheStore) {
  auto p = Store({{TitleMenu, 0, 0}});
  // With one page, positions 0 and 1 are valid, the latter meaning append. Anything else is
  // refused with the page limit code, although the store is far from full.
  EXPECT_EQ(InsertPage(*p, 2, TitleMenu, 0, 0), kInsertPageLimit);
  EXPECT_EQ(InsertPage(*p, -1, TitleMenu, 0, 0), kInsertPageLimit);
  EXPECT_EQ(p->pageCount, 1);
}

TEST(PageStore, RemoveMovesLaterSlotsDownAndLeavesTheFreedOnes) {
  auto p = Store({{TitleMenu, 0, 0}, {TitleSet, 0, 0}, {TitleSet, 1, 0}});
  p->pages[1].menuButtonCount = 4;  // runs: 0..20, 21..44, 45..65
  MarkSlots(*p);
  // Removing the middle run of 24 slots moves the last run of 21 down by 24, from 45..65 to
  // 21..41.
  RemovePage(*p, 1);
  EXPECT_EQ(p->pageCount, 2);
  EXPECT_EQ(p->pages[1].vtsIndex, 1);
  for (int s = 21; s < 42; ++s) EXPECT_EQ(Text(*p, s), "s" + std::to_string(s + 24));
  // The freed slots are not cleared, so slot 45 keeps its text although a copy now stands in slot
  // 21. Code that takes over a slot past the used range must not expect it to be empty.
  for (int s = 42; s < 66; ++s) EXPECT_EQ(Text(*p, s), "s" + std::to_string(s));  // previous last 24 untouched
  EXPECT_EQ(Text(*p, 20), "s20");
  RemovePage(*p, 5);  // not in use: nothing happens
  EXPECT_EQ(p->pageCount, 2);
}

TEST(PageStore, MoveSlotAndCopyLabel) {
  auto p = Store({{TitleMenu, 0, 0}, {TitleSet, 0, 0}});
  SetFieldText(p->slotText[30], "text");
  SetFieldText(p->slotPath[30], "C:\\pic.bmp");
  p->slotCommand[30] = SlotCommand{{1, 2, 3, 4, 5, 6, 7, 8}, 16, 9, 10, 0};
  p->slotFontSize[30] = 33;
  // The target comes before the source. Text, path, command and font size are copied, and the
  // source keeps its values, as the comparison with slot 30 shows.
  MoveSlot(*p, 5, 30);
  EXPECT_EQ(Text(*p, 5), "text");
  EXPECT_STREQ(p->slotPath[5], "C:\\pic.bmp");
  EXPECT_EQ(std::memcmp(&p->slotCommand[5], &p->slotCommand[30], 12), 0);
  EXPECT_EQ(p->slotFontSize[5], 33);

  // Label 0 of page 1 to its label 3; the slot's command and font size stay.
  const int first = FirstSlotOf(*p, 1);
  MenuPage& page = p->pages[1];
  page.labelX[0] = 11, page.labelDecoration[0] = 0x123, page.labelBackTransparency[0] = 4;
  SetFieldText(p->slotPath[first], "C:\\label.bmp");
  // These two are set on the target before the copy, so that overwriting them would be noticed.
  p->slotFontSize[first + 3] = 7;
  p->slotCommand[first + 3].category = 14;
  // The arguments are page, first slot of its run, target label and source label. The caller works
  // out the first slot, and it must belong to that page, since text and path are found by adding
  // the label number to it.
  CopyLabel(*p, 1, first, 3, 0);
  EXPECT_EQ(page.labelX[3], 11);
  EXPECT_EQ(page.labelDecoration[3], 0x123);
  EXPECT_EQ(page.labelBackTransparency[3], 4);
  // 300 is the creation default of label 0. Label 3 was still zero, so the value can only come
  // from the copy.
  EXPECT_EQ(page.labelWidth[3], 300);
  EXPECT_EQ(Utf8(Text(*p, first + 3)), "ルートメニュー");
  EXPECT_STREQ(p->slotPath[first + 3], "C:\\label.bmp");
  EXPECT_EQ(p->slotFontSize[first + 3], 7);
  EXPECT_EQ(p->slotCommand[first + 3].category, 14);
}

TEST(PageStore, CountMenuPagesForTheShownRows) {
  auto p = Store({{TitleMenu, 0, 0},
                  {TitleMenu, 0, 0},
                  {TitleMenu, 0, 0},
                  {TitleSet, 0, 0},
                  {TitleSet, 2, 1},
                  {TitleSet, 2, 1},
                  {TitleSet, 6, 4},
                  {TitleSet, 5, 0}});
  // Bit 31 marks the first-play page; the low bits, here 3, do not affect the result.
  p->pages[0].firstPlay = static_cast<int32_t>(0x80000003u);
  p->pages[1].firstPlay = static_cast<int32_t>(0x80000000u);  // the last marked page is shown
  p->pages[7].kind = 9;                                       // row 3, but no such kind
  // The five rows show set indexes 2 to 6, and a page's row is its index minus 2. Set index 0 lies
  // above the shown rows and is left out.
  p->vtsScroll = 2;
  MenuPageCounts counts = CountMenuPages(*p);
  EXPECT_EQ(counts.titlePages, 3);
  // The page number counts from 1, so page index 1 gives 2, and 0 is free to mean that no page is
  // marked.
  EXPECT_EQ(counts.firstPlayPage, 2);
  int expected[5][5] = {};
  expected[0][1] = 2;  // VTS 3 chapter
  expected[4][4] = 1;  // VTS 7 angle
  // The whole grid is compared, so a page counted in a wrong cell is found as well as a missing
  // one.
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(counts.rows[r][k], expected[r][k]) << r << "/" << k;
  p->pages[0].firstPlay = p->pages[1].firstPlay = 0;
  EXPECT_EQ(CountMenuPages(*p).firstPlayPage, 0);
}

TEST(PageStore, BlindIsAllowedOnTheFirstPageOfTheTitleMenuAndOfEachRootMenu) {
  auto p = Store({{TitleMenu, 0, 0},
                  {TitleMenu, 0, 0},
                  {TitleSet, 0, 0},
                  {TitleSet, 0, 0},
                  {TitleSet, 0, 1},
                  {TitleSet, 1, 0},
                  {TitleSet, 1, 2},
                  {TitleSet, 1, 3},
                  {TitleSet, 1, 4}});
  // Page 1 is a second title page and page 3 a second root page, so both give 0. Page 5 gives 1
  // because a new title set begins there. The other kinds are refused.
  const int expected[] = {1, 0, 1, 0, 0, 1, 0, 0, 0};
  for (int page = 0; page < p->pageCount; ++page) EXPECT_EQ(BlindAllowed(*p, page), expected[page]) << page;
  // A root menu at index 0 has no page before it to compare with, and still counts as a first
  // page.
  auto rootFirst = Store({{TitleSet, 3, 0}});
  EXPECT_EQ(BlindAllowed(*rootFirst, 0), 1);
}

TEST(Clamps, LabelBox) {
  struct Case {
    int s, x, y, w, h;
    int ex, ey, ew, eh;
  } cases[] = {
      {28, 10, 10, 5, 5, 10, 10, 14, 28},
      {28, 700, 0, 300, 50, 420, 0, 300, 50},
      {28, -5, 470, 800, 600, 0, 0, 720, 480},
      {28, 100, 460, 100, 30, 100, 450, 100, 30},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h;
    // The size is limited before the position, since the position depends on the final size. The
    // smallest width is half the font size and the smallest height the font size, so 5 by 5
    // becomes 14 by 28. Then a box 300 wide at x 700 moves back to 720 - 300 = 420.
    ClampLabelBox(c.s, x, y, w, h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{c.ex, c.ey, c.ew, c.eh}));
  }
}

TEST(Clamps, MenuGridAndLinkRow) {
  struct Grid {
    int n, l, horizontal, s, x, y, w, h, gx, gy;
    std::array<int, 6> expected;  // x, y, w, h, gx, gy
  } grids[] = {
      // 7 buttons, 5 per line, vertical: 2 columns, 5 rows.
      {7, 5, 0, 24, 70, 100, 1000, 1000, 30, 10, {0, 0, 360, 96, 0, 0}},
      {7, 5, 0, 24, 70, 100, 200, 40, 30, 10, {70, 100, 200, 40, 30, 10}},
      {7, 5, 0, 24, 70, 100, 200, 40, 500, 500, {70, 100, 200, 40, 250, 45}},
      {7, 5, 1, 24, 70, 100, 1000, 1000, -3, -3, {0, 0, 144, 240, 0, 0}},       // horizontal: 5 columns, 2 rows
      {3, 5, 0, 24, 70, 100, 200, 40, 800, 800, {70, 100, 200, 40, 450, 130}},  // L becomes N
      {0, 5, 0, 24, 70, 100, 200, 40, 30, 10, {70, 100, 200, 40, 30, 10}},      // no buttons: as one
      {4, 0, 0, 24, 70, 100, 200, 40, 30, 10, {0, 100, 180, 40, 0, 10}},        // 0 per line: as 1
      {4, -2, 1, 24, 70, 100, 200, 300, 30, 10, {70, 0, 200, 120, 30, 0}},
  };
  for (const Grid& g : grids) {
    int x = g.x, y = g.y, w = g.w, h = g.h, gx = g.gx, gy = g.gy;
    // The values are changed in place, so the loop passes copies. Size is limited first, then
    // origin, then gaps. In the third case, two columns of 200 from x 70 leave 720 - 70 - 400 =
    // 250 for one gap, and five rows of 40 from y 100 leave 480 - 100 - 200 = 180 for four gaps,
    // so 45 each.
    ClampMenuGrid(g.n, g.l, g.horizontal, g.s, x, y, w, h, gx, gy);
    EXPECT_EQ((std::array<int, 6>{x, y, w, h, gx, gy}), g.expected) << g.n << " per " << g.l;
  }
  struct Row {
    int n, s, x, y, w, h, gx;
    std::array<int, 5> expected;  // x, y, w, h, gx
  } rows[] = {
      {2, 22, -80, -30, 50, 30, 10, {-80, -30, 50, 30, 10}},    {2, 22, 5, 5, 50, 30, 1000, {0, 0, 50, 30, 620}},
      {2, 22, -900, -900, 5, 5, 1000, {-698, -458, 11, 22, 0}}, {4, 22, -80, -30, 500, 600, -1, {0, 0, 180, 480, 0}},
      {0, 22, -80, -30, 50, 30, 10, {-80, -30, 50, 30, 10}},  // no buttons: as one
  };
  for (const Row& r : rows) {
    int x = r.x, y = r.y, w = r.w, h = r.h, gx = r.gx;
    // Here the origin runs from 0 down to minus the free room. Two buttons raised to 11 by 22 take
    // 22 of 720 columns, so x stops at -698, and y stops at -(480 - 22) = -458. In the second case
    // x 5 becomes 0, and the gap is cut to 720 - 2 * 50 = 620.
    ClampLinkRow(r.n, r.s, x, y, w, h, gx);
    EXPECT_EQ((std::array<int, 5>{x, y, w, h, gx}), r.expected) << r.n;
  }
}

TEST(Clamps, ByteRange) {
  // Holds the values just outside the range, -1 and 256, next to the limits 0 and 255.
  const int in[] = {-1000, -1, 0, 128, 255, 256, 99999};
  const int out[] = {0, 0, 0, 128, 255, 255, 255};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ClampByte(in[i]), out[i]);
}

TEST(ExampleProject, IsMadeOfValidMenusInPageOrder) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  ASSERT_EQ(MakeExampleProject(*p), 0);
  EXPECT_TRUE(ValidateProjectInvariants(*p));
  ASSERT_EQ(p->pageCount, 8);
  // Domain, set index and kind of each page. They never decrease in that order, which is what
  // FindMenu relies on, and pages of the same menu stand together.
  const int order[8][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p->pages[i].domain, order[i][0]) << i;
    EXPECT_EQ(p->pages[i].vtsIndex, order[i][1]) << i;
    EXPECT_EQ(p->pages[i].kind, order[i][2]) << i;
    // The cast to unsigned makes the shift give 0 or 1; a negative signed value would give -1.
    EXPECT_EQ(static_cast<uint32_t>(p->pages[i].background) >> 31, 0u) << "colour backgrounds only";
  }
  // The second title set's chapter menu has pages 6 and 7, and the lookup gives the first.
  EXPECT_EQ(FindMenu(*p, TitleSet, 1, KindChapter).index, 6);
  EXPECT_EQ(Utf8(Text(*p, 0)), "ブランブリング サンプル");
  EXPECT_EQ(p->pages[0].menuButtonCount, 4);
  const int button = MenuButtonSlot(*p, 0, 1);
  EXPECT_EQ(Utf8(Text(*p, button)), "作品２を再生");
  EXPECT_EQ(p->slotCommand[button].category, 0);
  // Parameters count from 0, so the button whose text names title 2 holds 1.
  EXPECT_EQ(p->slotCommand[button].parameter1, 1);
  // The chapter menu's link buttons step through its pages.
  EXPECT_EQ(p->slotCommand[LinkButtonSlot(*p, 3, 1)].category, 10);
  EXPECT_EQ(p->slotCommand[LinkButtonSlot(*p, 3, 1)].parameter1, 1);
  EXPECT_EQ(Utf8(Text(*p, MenuButtonSlot(*p, 7, 2))), "ルートメニューへ");
  // Eight pages with 20 fixed slots each, plus 4 and 2 buttons on the title pages and 3 on each of
  // the other six: 184.
  EXPECT_EQ(SlotsInUse(*p), 8 * 20 + 4 + 2 + 6 * 3);
}

}  // namespace
}  // namespace brambling
