/*
 * Keeps a project's pages in menu order and their slots in step with them. The slots form one
 * sequence in which a page's run follows the runs of the pages before it, so adding or removing a
 * page moves both the page records and the later slots. FindMenu gives the position, InsertPage
 * opens the gap and fills it with new-page values, and RemovePage closes it. The clamps at the end
 * work on plain numbers and fit label boxes, the button grid and the link row into 720 x 480.
 */
#include "model/page_store.h"

#include <cstdint>
#include <cstring>

#include "base/sjis.h"
#include "base/text_fields.h"

namespace brambling {

namespace {

// Menu names in code page 932.
constexpr const char* kTitleMenuName =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x81\x83\x6a\x83\x85\x81\x5b";  // タイトルメニュー
// Indexed by kind, in the same order as kTitleSetFirstButtonCategory. The escapes keep the bytes
// in code page 932 whatever the encoding of this source.
constexpr const char* kTitleSetMenuNames[5] = {
    "\x83\x8b\x81\x5b\x83\x67\x83\x81\x83\x6a\x83\x85\x81\x5b",                  // ルートメニュー
    "\x83\x60\x83\x83\x83\x76\x83\x5e\x81\x5b\x83\x81\x83\x6a\x83\x85\x81\x5b",  // チャプターメニュー
    "\x89\xb9\x90\xba\x83\x81\x83\x6a\x83\x85\x81\x5b",                          // 音声メニュー
    "\x8e\x9a\x96\x8b\x83\x81\x83\x6a\x83\x85\x81\x5b",                          // 字幕メニュー
    "\x83\x41\x83\x93\x83\x4f\x83\x8b\x83\x81\x83\x6a\x83\x85\x81\x5b",          // アングルメニュー
};
constexpr const char* kPreviousPageText = "\x20\x81\xe1";                                 // " ≪"
constexpr const char* kNextPageText = "\x20\x81\xe2";                                     // " ≫"
constexpr const char* kFirstMenuButtonText = "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\x50";  // メニュー１

// Command categories a new page's buttons start with.
constexpr uint8_t kCategoryPlayTitle = 0;
constexpr uint8_t kCategoryPageOrPgc = 10;
constexpr uint8_t kTitleSetFirstButtonCategory[5] = {0, 2, 11, 12, 13};  // root, chapter, audio, subtitle, angle

// On these menus a new page forces no button; NewPageMenuButtons sets forcedSelect to 0.
bool IsStreamMenu(int domain, int kind) {
  return domain == TitleSet && (kind == KindAudio || kind == KindSubtitle || kind == KindAngle);
}

// Clears the command bytes too, so nothing remains from the slot's previous use.
void SetCommand(SlotCommand& command, uint8_t category, uint8_t parameter1) {
  std::memset(command.command, 0, sizeof command.command);
  command.category = category;
  command.parameter1 = parameter1;
  command.parameter2 = 0;
  command.spare = 0;
}

// The record still holds whatever page stood here before the move. Labels 1 and up are not reset;
// labelCount 1 keeps them out of use, so set their columns before raising it.
void FillNewPage(MenuPage& page, int domain, int vtsIndex, int kind) {
  // One zero byte ends the string; the bytes behind it may be old.
  std::memset(page.backgroundPath, 0, 1);
  page.background = 0x80;
  page.domain = domain;
  page.kind = kind;
  page.firstPlay = 0;
  page.blind = 0;
  page.vtsIndex = vtsIndex;
  page.labelCount = 1;
  SetNewPageLabel(page, 0);
  page.menuButtonCount = 1;
  page.menuButtons = NewPageMenuButtons(domain, kind);
  page.linkButtonCount = 2;
  page.linkButtons = NewPageLinkButtons();
}

// Fills the slots a new page uses: its first label, the link buttons and one menu button. Label
// slots 1 and up keep their old contents, so clear or copy into them before use.
void FillNewRun(Project& project, int first, int domain, int kind) {
  SetFieldText(project.slotText[first], MenuNameOf(domain, kind));
  std::memset(project.slotPath[first], 0, kPathSize);

  const int link = first + kLinkSlotBase;
  SetFieldText(project.slotText[link + 0], kPreviousPageText);
  SetFieldText(project.slotText[link + 1], kNextPageText);
  // The page starts with two link buttons, but the run reserves four slots; the spare ones get
  // blank texts.
  SetFieldText(project.slotText[link + 2], "");
  SetFieldText(project.slotText[link + 3], "");
  SetCommand(project.slotCommand[link + 0], kCategoryPageOrPgc, 0);  // previous page
  SetCommand(project.slotCommand[link + 1], kCategoryPageOrPgc, 1);  // next page

  const int menu = first + kMenuSlotBase;
  SetFieldText(project.slotText[menu], kFirstMenuButtonText);
  SetCommand(project.slotCommand[menu], NewPageMenuButtonCategory(domain, kind), 0);
  project.slotFontSize[menu] = 0;
}

}  // namespace

// Sets the page's columns for one label; its text lives in the slot run and is left alone. An
// index out of range is ignored.
void SetNewPageLabel(MenuPage& page, int label) {
  if (label < 0 || label >= kMaxLabels) return;
  page.labelX[label] = 70;
  page.labelY[label] = 40;
  page.labelWidth[label] = 300;
  page.labelHeight[label] = 50;
  page.labelFont[label] = 3;
  page.labelFontSize[label] = 28;
  page.labelLeftMargin[label] = 11;
  page.labelStyle[label] = 3;
  page.labelBackColour[label] = 0xC0C080;
  page.labelBackTransparency[label] = 15;
  page.labelTextColour[label] = 0xF0F0F0;
  page.labelDecoration[label] = 0x200F3;
}

// Five buttons of 40 with gaps of 10 fill a column from y 100 to 340.
MenuButtonStyle NewPageMenuButtons(int domain, int kind) {
  MenuButtonStyle m{};
  m.itemsPerLine = 5;
  m.horizontal = 0;
  m.originX = 70;
  m.originY = 100;
  m.width = 200;
  m.height = 40;
  m.gapX = 30;
  m.gapY = 10;
  m.font = 3;
  m.fontSize = 24;
  m.leftMargin = 8;
  m.style = 3;
  m.backColour = 0x4080C0;
  m.backTransparency = 15;
  m.textColour = 0xF0F0F0;
  m.decoration = 0x400F3;
  m.selectColour = 0xC0C0E0;
  m.selectTransparency = 8;
  m.activateColour = 0xF0F0F0;
  m.activateTransparency = 11;
  m.forcedSelect = IsStreamMenu(domain, kind) ? 0 : kForcedFirstMenuButton;
  return m;
}

// The origins are offsets from the bottom-right corner, so the two buttons end at x 640 and y 450.
LinkButtonStyle NewPageLinkButtons() {
  LinkButtonStyle l{};
  l.originX = -80;
  l.originY = -30;
  l.width = 50;
  l.height = 30;
  l.gapX = 10;
  l.font = 3;
  l.fontSize = 22;
  l.leftMargin = 3;
  l.style = 1;
  l.backColour = 0x004080;
  l.backTransparency = 15;
  l.textColour = 0xF0F0F0;
  l.decoration = 0x300F3;
  l.selectColour = 0xC0C0E0;
  l.selectTransparency = 8;
  l.activateColour = 0xF0F0F0;
  l.activateTransparency = 11;
  return l;
}

// Falls back to playing a title for the title menu and for a kind outside 0 to 4.
uint8_t NewPageMenuButtonCategory(int domain, int kind) {
  if (domain == TitleSet && kind >= 0 && kind < 5) return kTitleSetFirstButtonCategory[kind];
  return kCategoryPlayTitle;
}

const char* FirstMenuButtonText() { return kFirstMenuButtonText; }

const char* MenuNameOf(int domain, int kind) {
  if (domain == TitleMenu) return kTitleMenuName;
  return kind >= 0 && kind < 5 ? kTitleSetMenuNames[kind] : "";
}

// Relies on the page order: title menu first, then title sets by vtsIndex and, within one, by
// kind. If the menu exists, index is its first page, otherwise the place where it belongs. With
// the title menu on pages 0 and 1, the root of set 0 on 2 and the root of set 1 on 3, the chapter
// menu of set 0 belongs at 3.
MenuLocation FindMenu(const Project& project, int domain, int vtsIndex, int kind) {
  if (domain == TitleMenu) {
    for (int p = 0; p < project.pageCount; ++p)
      if (project.pages[p].domain == TitleMenu) return {true, p};
    return {false, 0};
  }
  int insertAt = -1;
  for (int p = 0; p < project.pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    if (page.domain != domain) continue;
    if (page.vtsIndex == vtsIndex && page.kind == kind) return {true, p};
    bool after = page.vtsIndex > vtsIndex || (page.vtsIndex == vtsIndex && page.kind > kind);
    // Just the first later page counts; without one the new page goes to the end.
    if (after && insertAt < 0) insertAt = p;
  }
  return {false, insertAt < 0 ? project.pageCount : insertAt};
}

// The checks come before the first change, so a refused insertion leaves the project as it was.
// With both limits reached, the result is kInsertNoSlots.
int InsertPage(Project& project, int position, int domain, int vtsIndex, int kind) {
  const int total = SlotsInUse(project);
  if (total + kSlotsPerPageFixed + 1 > kSlotCapacity) return kInsertNoSlots;
  if (project.pageCount >= kMaxPages || position < 0 || position > project.pageCount) return kInsertPageLimit;
  // Must be read before the page records move, because the slot position follows from the pages in
  // front.
  const int before = FirstSlotOf(project, position);

  std::memmove(&project.pages[position + 1], &project.pages[position],
               sizeof(MenuPage) * static_cast<std::size_t>(project.pageCount - position));
  // The 21 is kSlotsPerPageFixed plus the one menu button of a new page, as in the check above.
  // Last slot first, since the ranges overlap: with 63 slots in use and before at 21, slot 62 goes
  // to 83 and finally 21 to 42.
  for (int j = 0; j < total - before; ++j) MoveSlot(project, total - 1 - j + 21, total - 1 - j);
  ++project.pageCount;

  FillNewPage(project.pages[position], domain, vtsIndex, kind);
  FillNewRun(project, before, domain, kind);
  return kInsertDone;
}

void RemovePage(Project& project, int page) {
  if (page < 0 || page >= project.pageCount) return;
  // The run's length, its start and the total are taken while the page is still in the store.
  const int n = SlotCountOf(project, page);
  const int first = FirstSlotOf(project, page);
  const int total = SlotsInUse(project);
  std::memmove(&project.pages[page], &project.pages[page + 1],
               sizeof(MenuPage) * static_cast<std::size_t>(project.pageCount - page - 1));
  // Slots move down here, so the order is ascending, the reverse of InsertPage.
  for (int s = first; s < total - n; ++s) MoveSlot(project, s, s + n);
  --project.pageCount;
}

// Copies and leaves the source as it is. Indexes outside the store are ignored without a report.
void MoveSlot(Project& project, int destination, int source) {
  if (destination == source || destination < 0 || destination >= kSlotCapacity || source < 0 || source >= kSlotCapacity)
    return;
  std::memcpy(project.slotText[destination], project.slotText[source], kTextSize);
  project.slotCommand[destination] = project.slotCommand[source];
  std::memcpy(project.slotPath[destination], project.slotPath[source], kPathSize);
  project.slotFontSize[destination] = project.slotFontSize[source];
}

// firstSlot must be the first slot of the same page, or style and text come from different pages.
// The slot's command and font size are not copied.
void CopyLabel(Project& project, int page, int firstSlot, int destination, int source) {
  if (page < 0 || page >= kMaxPages || destination < 0 || destination >= kMaxLabels || source < 0 ||
      source >= kMaxLabels || firstSlot < 0 || firstSlot + kMaxLabels > kSlotCapacity)
    return;
  MenuPage& p = project.pages[page];
  // A new per-label column has to be added here and in SetNewPageLabel.
  int32_t* columns[] = {p.labelX,          p.labelY,          p.labelWidth, p.labelHeight,     p.labelFont,
                        p.labelFontSize,   p.labelLeftMargin, p.labelStyle, p.labelBackColour, p.labelBackTransparency,
                        p.labelTextColour, p.labelDecoration};
  for (int32_t* column : columns) column[destination] = column[source];
  std::memcpy(project.slotText[firstSlot + destination], project.slotText[firstSlot + source], kTextSize);
  std::memcpy(project.slotPath[firstSlot + destination], project.slotPath[firstSlot + source], kPathSize);
}

int InsertPageChecked(Project& project, int position, int domain, int vtsIndex, int kind, SlotLimitWording wording,
                      MessageSink& sink) {
  // Tested here first because InsertPage looks at the slots before the page count, and a full page
  // list should get its own message.
  if (project.pageCount >= kMaxPages) {
    sink.Error(kPageLimitMessage);
    return kInsertPageLimit;
  }
  int result = InsertPage(project, position, domain, vtsIndex, kind);
  // A position out of range comes back as kInsertPageLimit with no message.
  if (result == kInsertNoSlots)
    sink.Error(wording == SlotLimitWording::MainWindow ? kMenuItemLimitMessage : kMenuButtonTotalMessage);
  return result;
}

// Rows are title sets relative to vtsScroll: with a scroll of 2, vtsIndex 4 counts in row 2, while
// vtsIndex 7 would be row 5 and is left out.
MenuPageCounts CountMenuPages(const Project& project) {
  MenuPageCounts counts;
  const int v = project.vtsScroll;
  for (int p = 0; p < project.pageCount; ++p) {
    const MenuPage& page = project.pages[p];
    if (page.domain == TitleMenu) {
      ++counts.titlePages;
      // Bit 31 marks the first-play page. The stored number counts from one, and the last marked
      // page wins.
      if (static_cast<uint32_t>(page.firstPlay) & 0x80000000u) counts.firstPlayPage = p + 1;
      continue;
    }
    // Computed in 64 bits: a hostile vtsIndex must not overflow.
    int64_t row = int64_t{page.vtsIndex} - v;
    if (page.domain == TitleSet && row >= 0 && row <= 4 && page.kind >= 0 && page.kind <= 4)
      ++counts.rows[row][page.kind];
  }
  return counts;
}

// Returns 1 for the first page of the title menu or of a root menu; a page that continues the same
// root menu gets 0.
int BlindAllowed(const Project& project, int page) {
  if (page < 0 || page >= project.pageCount) return 0;
  const MenuPage& p = project.pages[page];
  if (p.domain == TitleMenu) return page == 0 ? 1 : 0;
  if (p.kind != KindRoot) return 0;
  // Also keeps the access to page - 1 below inside the array.
  if (page == 0) return 1;
  const MenuPage& previous = project.pages[page - 1];
  if (previous.domain != p.domain) return 1;
  return (previous.vtsIndex == p.vtsIndex && previous.kind == KindRoot) ? 0 : 1;
}

// The clamps work in 64 bits: sizes and positions come from a project file
// and may be anything, and products such as columns x width or sums such as
// x + columns x width do not fit an int. Each result is stored saturated to
// the int range; within the frame every value is exact as before.
void ClampLabelBox(int fontSize, int& x, int& y, int& w, int& h) {
  const int64_t s = fontSize;
  // The size comes first because the room for x and y depends on it: a width of 800 becomes 720,
  // which forces x to 0.
  const int64_t cw = ClampWide(w, s / 2, 720);
  const int64_t ch = ClampWide(h, s, 480);
  x = SaturateInt(ClampWide(x, 0, 720 - cw));
  y = SaturateInt(ClampWide(y, 0, 480 - ch));
  w = SaturateInt(cw);
  h = SaturateInt(ch);
}

// Size is settled first, then origin, then gaps, each from the values already clamped, so the gaps
// give way before the buttons do.
void ClampMenuGrid(int count, int itemsPerLine, int horizontal, int fontSize, int& x, int& y, int& w, int& h, int& gapX,
                   int& gapY) {
  const int64_t n = count < 1 ? 1 : count;
  int64_t l = itemsPerLine < 1 ? 1 : itemsPerLine;
  if (n < l) l = n;
  // Rounds up: 7 buttons in lines of 5 give (5 + 7 - 1) / 5 = 2 lines, hence 2 columns and 5 rows
  // when not horizontal.
  const int64_t lines = (l + n - 1) / l;
  const int64_t c = horizontal == 1 ? l : lines;
  const int64_t r = horizontal == 1 ? lines : l;
  const int64_t s = fontSize;

  const int64_t cw = ClampWide(w, s / 2, 720 / c);
  const int64_t ch = ClampWide(h, s, 480 / r);
  const int64_t cx = ClampWide(x, 0, 720 - c * cw);
  const int64_t cy = ClampWide(y, 0, 480 - r * ch);
  // The room left is shared by the gaps between columns: 2 columns of 200 from x 70 leave 250. A
  // single column has no gap to divide by.
  const int64_t gxMax = c > 1 ? (720 - (cx + c * cw)) / (c - 1) : 720 - (cx + cw);
  const int64_t gyMax = r > 1 ? (480 - (cy + r * ch)) / (r - 1) : 480 - (cy + ch);
  x = SaturateInt(cx);
  y = SaturateInt(cy);
  w = SaturateInt(cw);
  h = SaturateInt(ch);
  gapX = SaturateInt(ClampWide(gapX, 0, gxMax));
  gapY = SaturateInt(ClampWide(gapY, 0, gyMax));
}

void ClampLinkRow(int count, int fontSize, int& x, int& y, int& w, int& h, int& gapX) {
  const int64_t n = count < 1 ? 1 : count;
  const int64_t s = fontSize;
  const int64_t cw = ClampWide(w, s / 2, 720 / n);
  const int64_t ch = ClampWide(h, s, 480);
  // x and y are offsets from the bottom-right corner, so they run from a negative limit to 0: two
  // buttons of 50 allow x from -620.
  const int64_t cx = ClampWide(x, n * cw - 720, 0);
  const int64_t cy = ClampWide(y, ch - 480, 0);
  // At x -80 those two buttons may be 540 apart, which puts the row's left edge at 0.
  const int64_t gxMax = n > 1 ? (cx + 720 - n * cw) / (n - 1) : cx + 720 - cw;
  x = SaturateInt(cx);
  y = SaturateInt(cy);
  w = SaturateInt(cw);
  h = SaturateInt(ch);
  gapX = SaturateInt(ClampWide(gapX, 0, gxMax));
}

}  // namespace brambling
