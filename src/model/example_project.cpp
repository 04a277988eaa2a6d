/*
 * Builds a ready-made project page by page and draws a gradient bitmap for its title menu.
 * MakeExampleProject empties the store, then AddMenu takes a position from FindMenu, InsertPage
 * opens a page with default values there, and FillPage overwrites its texts, colour, grid and
 * commands. A result other than kInsertDone goes straight up to the caller, and pages added before
 * it stay. UseExampleBackground looks for an existing title-menu page, so it has to run after
 * MakeExampleProject.
 */
#include "model/example_project.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/sjis.h"
#include "model/page_store.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

// Command categories (button command model).
constexpr uint8_t kPlayTitle = 0;
constexpr uint8_t kPlayVtsTitle = 1;
constexpr uint8_t kPlayVtsChapter = 2;
constexpr uint8_t kTitleMenuOrVmgmPgc = 4;
constexpr uint8_t kRootMenu = 5;
constexpr uint8_t kChapterMenu = 6;

struct ExampleButton {
  const char* name;  // UTF-8
  uint8_t category;
  // Zero-based title or title set for kPlayTitle, kRootMenu and kChapterMenu; 0 for the other
  // categories used here.
  uint8_t parameter1;
  // Zero-based chapter for kPlayVtsChapter (4 is the fifth chapter), otherwise 0.
  uint8_t parameter2;
};

// Holds pointers and an initializer_list, whose array lives no longer than the call it is written
// in, so use a page during that call and do not store it.
struct ExamplePage {
  const char* title;     // label 0, UTF-8
  const char* subtitle;  // label 1, UTF-8 (nullptr: none)
  int32_t background;    // ColourWord
  int itemsPerLine;
  int horizontal;
  std::initializer_list<ExampleButton> buttons;
};

// Text that cannot be converted becomes an empty string, which leaves a blank label or button and
// does not stop the build.
std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(std::string()); }

// Grows the page's menu buttons from its creation's one to count, moving the
// slot runs of the later pages up (from the last slot down).
int SetMenuButtonCount(Project& project, int page, int count) {
  // A count at or below the present one changes nothing and still reports kInsertDone, so this
  // never shrinks a page.
  const int grow = count - project.pages[page].menuButtonCount;
  const int total = SlotsInUse(project);
  if (grow <= 0) return kInsertDone;
  if (total + grow > kSlotCapacity) return kInsertNoSlots;
  if (count > kMaxMenuButtons || count + project.pages[page].linkButtonCount > kMaxButtons) return kInsertNoSlots;
  const int end = FirstSlotOf(project, page) + SlotCountOf(project, page);
  // Going from the last slot down, a slot is copied before something lands on it. The opened slots
  // keep their old contents; FillPage clears them.
  for (int s = total - 1; s >= end; --s) MoveSlot(project, s + grow, s);
  project.pages[page].menuButtonCount = count;
  return kInsertDone;
}

// A slot is spread over four parallel arrays, and a reused one must be reset in each of them.
void ClearSlot(Project& project, int slot) {
  std::memset(project.slotText[slot], 0, kTextSize);
  std::memset(&project.slotCommand[slot], 0, sizeof(SlotCommand));
  std::memset(project.slotPath[slot], 0, kPathSize);
  project.slotFontSize[slot] = 0;
}

// Expects a page fresh from InsertPage: fields not set here, such as fonts and positions, keep the
// values of a new page.
int FillPage(Project& project, int page, const ExamplePage& content) {
  if (int r = SetMenuButtonCount(project, page, static_cast<int>(content.buttons.size())); r != kInsertDone) return r;
  MenuPage& p = project.pages[page];
  const int first = FirstSlotOf(project, page);
  p.background = content.background;

  SetFieldText(project.slotText[first], Cp932(content.title));
  p.labelWidth[0] = 580;
  if (content.subtitle) {
    p.labelCount = 2;
    ClearSlot(project, first + 1);
    // Label 1 takes its x, font and colours from label 0; the lines below then change what
    // differs. The text copied with it is replaced at the end of the block.
    CopyLabel(project, page, first, 1, 0);
    p.labelY[1] = 400;
    // The label runs from x 70 to 500, while two link buttons of 50 with a gap of 10 and an origin
    // of -80 start at 720 - 110 - 80 = 530.
    p.labelWidth[1] = 430;  // clear of the link buttons in the bottom-right corner
    p.labelHeight[1] = 36;
    p.labelFontSize[1] = 20;
    p.labelBackTransparency[1] = 0;
    SetFieldText(project.slotText[first + 1], Cp932(content.subtitle));
  }

  MenuButtonStyle& m = p.menuButtons;
  m.itemsPerLine = content.itemsPerLine;
  m.horizontal = content.horizontal;
  // Three columns of 160 with gaps of 30 from x 70 end at 610; the new-page width of 200 would
  // need 730 and have its gaps squeezed.
  m.width = content.horizontal ? 160 : 280;
  // Has to follow the new button count and line settings, since the limits for size, origin and
  // gaps are worked out from them.
  ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width, m.height,
                m.gapX, m.gapY);

  int i = 0;
  for (const ExampleButton& b : content.buttons) {
    const int slot = first + kMenuSlotBase + i++;
    // i is already incremented, so the test holds from the second button on. The first slot was
    // filled by InsertPage.
    if (i > 1) ClearSlot(project, slot);
    SetFieldText(project.slotText[slot], Cp932(b.name));
    SlotCommand& c = project.slotCommand[slot];
    std::memset(c.command, 0, sizeof c.command);
    c.category = b.category;
    c.parameter1 = b.parameter1;
    c.parameter2 = b.parameter2;
    c.spare = 0;
  }
  return kInsertDone;
}

// Adds the pages of one menu at the end of its run (FindMenu places the
// first one).
int AddMenu(Project& project, int domain, int vtsIndex, int kind, std::initializer_list<ExamplePage> pages) {
  MenuLocation at = FindMenu(project, domain, vtsIndex, kind);
  int position = at.index;
  if (at.found) {
    // Steps over the pages the menu already has, so new ones follow them. The title menu is
    // recognised by its domain alone, as in FindMenu.
    while (
        position < project.pageCount && project.pages[position].domain == domain &&
        (domain == TitleMenu || (project.pages[position].vtsIndex == vtsIndex && project.pages[position].kind == kind)))
      ++position;
  }
  for (const ExamplePage& content : pages) {
    if (int r = InsertPage(project, position, domain, vtsIndex, kind); r != kInsertDone) return r;
    if (int r = FillPage(project, position, content); r != kInsertDone) return r;
    ++position;
  }
  return kInsertDone;
}

// vts is 1 or 2 and counts from one, while commands and page records take the index vts - 1. The
// two title strings must stay alive until AddMenu returns, because the pages hold their c_str()
// pointers.
int AddTitleSet(Project& project, int vts) {
  const uint8_t v = static_cast<uint8_t>(vts - 1);
  const std::string rootTitle = "タイトルセット" + std::string(vts == 1 ? "１" : "２") + " ルートメニュー";
  const std::string chapterTitle = "タイトルセット" + std::string(vts == 1 ? "１" : "２") + " チャプター";
  const int32_t tint = vts == 1 ? 0x203A5C : 0x4A2A3C;
  if (int r = AddMenu(project, TitleSet, vts - 1, KindRoot,
                      {{rootTitle.c_str(),
                        "決定ボタンで選んでください",
                        tint,
                        5,
                        0,
                        {{"本編を再生", kPlayVtsTitle, 0, 0},
                         {"チャプター選択", kChapterMenu, v, 0},
                         {"タイトルメニューへ", kTitleMenuOrVmgmPgc, 0, 0}}}});
      r != kInsertDone)
    return r;
  // Adding 0x101010 lightens each colour byte by 16, with no carry for either tint: 0x203A5C
  // becomes 0x304A6C.
  return AddMenu(
      project, TitleSet, vts - 1, KindChapter,
      {{chapterTitle.c_str(),
        "１／２",
        tint + 0x101010,
        3,
        1,
        {{"第１章", kPlayVtsChapter, 0, 0}, {"第２章", kPlayVtsChapter, 0, 1}, {"第３章", kPlayVtsChapter, 0, 2}}},
       {chapterTitle.c_str(),
        "２／２",
        tint + 0x101010,
        3,
        1,
        {{"第４章", kPlayVtsChapter, 0, 3},
         {"第５章", kPlayVtsChapter, 0, 4},
         {"ルートメニューへ", kRootMenu, v, 0}}}});
}

}  // namespace

// The finished order is the title menu on pages 0 and 1, title set 1 on 2 to 4 and title set 2 on
// 5 to 7.
int MakeExampleProject(Project& project) {
  ClearPageStore(project);
  project.vtsScroll = 0;
  project.clipboardFull = 0;
  // Ten seconds of main feature in chapters of two seconds: the five
  // chapters the chapter menus offer.
  project.mainFeatureLength = 20;
  // 20 / 4 = 5 chapters, which must agree with the parameter2 values 0 to 4 of the chapter
  // buttons.
  project.chapterInterval = 4;
  // Title set 2 first: FindMenu has to put title set 1 and the title menu in
  // front of it.
  if (int r = AddTitleSet(project, 2); r != kInsertDone) return r;
  if (int r = AddMenu(project, TitleMenu, 0, KindRoot,
                      {{"ブランブリング サンプル",
                        "見たい作品を選んでください",
                        0x102040,
                        4,
                        0,
                        {{"作品１を再生", kPlayTitle, 0, 0},
                         {"作品２を再生", kPlayTitle, 1, 0},
                         {"作品１のメニュー", kRootMenu, 0, 0},
                         {"作品２のメニュー", kRootMenu, 1, 0}}},
                       {"チャプターから選ぶ",
                        nullptr,
                        0x204010,
                        4,
                        0,
                        {{"作品１のチャプター", kChapterMenu, 0, 0}, {"作品２のチャプター", kChapterMenu, 1, 0}}}});
      r != kInsertDone)
    return r;
  return AddTitleSet(project, 1);
}

bool WriteExampleBackground(const std::string& hostPath) {
  constexpr int kWidth = 720, kHeight = 480;
  // A row is 2160 bytes, already a multiple of four, so the rows need none of the padding BMP
  // otherwise requires.
  constexpr uint32_t kStride = kWidth * 3, kPixels = kStride * kHeight;
  // Header fields not written below stay zero, which for the compression field means uncompressed
  // pixels.
  std::string bmp(54 + kPixels, '\0');
  auto put16 = [&](std::size_t at, uint32_t v) {
    bmp[at] = static_cast<char>(v);
    bmp[at + 1] = static_cast<char>(v >> 8);
  };
  // Low half first, as BMP is little-endian: the file size 1036854 (0x000FD236) is stored as 36 D2
  // 0F 00.
  auto put32 = [&](std::size_t at, uint32_t v) {
    put16(at, v);
    put16(at + 2, v >> 16);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54 + kPixels);  // bfSize
  put32(10, 54);           // bfOffBits
  put32(14, 40);           // biSize
  put32(18, kWidth);       // biWidth
  put32(22, kHeight);      // biHeight (bottom-up)
  put16(26, 1);            // biPlanes
  put16(28, 24);           // biBitCount
  // Rows bottom-up, blue-green-red: deep blue at the top to violet at the
  // horizon, with a few stars.
  for (int row = 0; row < kHeight; ++row) {
    const int y = kHeight - 1 - row;
    for (int x = 0; x < kWidth; ++x) {
      char* px = &bmp[54 + static_cast<std::size_t>(row) * kStride + static_cast<std::size_t>(x) * 3];
      // Blue runs from 64 to 159, green from 16 to 39 and red from 8 to 79. Red grows with the
      // square of y, so it gathers near the bottom.
      int blue = 64 + y * 96 / kHeight, green = 16 + y * 24 / kHeight, red = 8 + y * y * 72 / (kHeight * kHeight);
      // Unsigned arithmetic wraps by definition, so the stars fall on the same pixels in each run;
      // pixel (0, 0) hashes to 0 and is one of them.
      if (((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u)) % 1201u == 0)
        blue = green = red = 230;
      px[0] = static_cast<char>(blue);
      px[1] = static_cast<char>(green);
      px[2] = static_cast<char>(red);
    }
  }
  return WriteWholeFile(hostPath, bmp.data(), bmp.size());
}

void UseExampleBackground(Project& project, std::string_view dosPath) {
  for (int p = 0; p < project.pageCount; ++p) {
    if (project.pages[p].domain != TitleMenu) continue;
    SetFieldText(project.pages[p].backgroundPath, dosPath);
    // Bit 31 selects the picture and the colour stays in the lower bits: 0x102040 becomes
    // 0x80102040.
    project.pages[p].background =
        static_cast<int32_t>(static_cast<uint32_t>(project.pages[p].background) | 0x80000000u);
    return;
  }
}

}  // namespace brambling
