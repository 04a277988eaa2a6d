// The one editing state of the program. Its byte layout is the body of the
// project file and must never change: every offset is checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/aspect_code.h"

namespace brambling {

inline constexpr int kMaxPages = 128;
// All pages draw on this one pool, so 128 pages can average only 8 menu buttons each; 36 on every
// page would take 7,168 slots.
inline constexpr int kSlotCapacity = 3584;  // 128 pages x 20 + 1,024
// 16 label slots plus 4 link button slots, reserved in a run even when the page uses fewer.
inline constexpr int kSlotsPerPageFixed = 20;
inline constexpr int kMaxLabels = 16;
inline constexpr int kMaxLinkButtons = 4;
inline constexpr int kMaxMenuButtons = 36;
// A page with 4 link buttons can therefore hold at most 32 menu buttons, and one with 36 menu
// buttons has no room for a link button.
inline constexpr int kMaxButtons = 36;  // menu buttons + link buttons
inline constexpr int kMaxFonts = 16;
inline constexpr int kBuiltInFonts = 4;
// Covers the most slots a page can have in use, 16 labels plus 36 buttons, but not the longest
// run, which is 20 + 36 = 56 slots.
inline constexpr int kClipboardSlots = 52;
inline constexpr int kDomainCount = 100;  // 0 = title menu, 1..99 = VTS n
// In bytes, with the terminating zero included.
inline constexpr int kPathSize = 260;
inline constexpr int kTextSize = 512;
inline constexpr int kFontNameSize = 128;

// Equal to kMaxLabels, because the label slots fill +0..+15 of the run.
inline constexpr int kLinkSlotBase = 16;  // link buttons at +16..+19 of a run
// Equal to kSlotsPerPageFixed. Menu buttons come last, so a new one lengthens the run at its end
// and shifts only the slots of later pages.
inline constexpr int kMenuSlotBase = 20;  // menu buttons from +20

// Tells only the title menu from a title set; which title set a page belongs to is in vtsIndex.
enum MenuDomain : int32_t { TitleMenu = 0, TitleSet = 1 };
// The values are also the order of menus within a title set and the second index of
// MenuPageCounts::rows, so renumbering them would break both.
enum MenuKind : int32_t { KindRoot = 0, KindChapter = 1, KindAudio = 2, KindSubtitle = 3, KindAngle = 4 };

// Forced-select codes beyond a menu button number 1..36.
inline constexpr int32_t kForcedFirstMenuButton = 256;
// Lies above 36 like its neighbours, so one forcedSelect word can hold either a button number or a
// code.
inline constexpr int32_t kForcedFirstLinkButton = 257;
inline constexpr int32_t kForcedLastLinkButton = 258;

// One style serves all menu buttons of a page. The 21 words are stored as they stand in the
// project file, so adding or reordering one changes the format; the field table in
// project_fields.cpp lists the same words.
struct MenuButtonStyle {
  int32_t itemsPerLine;
  int32_t horizontal;
  int32_t originX;
  int32_t originY;
  int32_t width;
  int32_t height;
  int32_t gapX;
  int32_t gapY;
  int32_t font;
  int32_t fontSize;
  int32_t leftMargin;
  int32_t style;
  int32_t backColour;
  int32_t backTransparency;
  int32_t textColour;
  int32_t decoration;
  int32_t selectColour;
  int32_t selectTransparency;
  int32_t activateColour;
  int32_t activateTransparency;
  int32_t forcedSelect;
};

// The menu button style without itemsPerLine, horizontal, gapY and forcedSelect, which leaves 17
// words. Link buttons form a single row, so one gap is enough.
struct LinkButtonStyle {
  int32_t originX;
  int32_t originY;
  int32_t width;
  int32_t height;
  int32_t gapX;
  int32_t font;
  int32_t fontSize;
  int32_t leftMargin;
  int32_t style;
  int32_t backColour;
  int32_t backTransparency;
  int32_t textColour;
  int32_t decoration;
  int32_t selectColour;
  int32_t selectTransparency;
  int32_t activateColour;
  int32_t activateTransparency;
};

// Labels are stored by column: label i takes entry i of each of the twelve label arrays. Texts,
// commands and picture paths are not here but in the page's slot run, so copying this record alone
// leaves them behind.
struct MenuPage {
  char backgroundPath[kPathSize];
  int32_t background;
  int32_t domain;
  int32_t kind;
  int32_t firstPlay;
  int32_t blind;
  int32_t vtsIndex;
  // Entries of the label columns from this index on are not in use, though they are still stored.
  int32_t labelCount;
  int32_t labelX[kMaxLabels];
  int32_t labelY[kMaxLabels];
  int32_t labelWidth[kMaxLabels];
  int32_t labelHeight[kMaxLabels];
  int32_t labelFont[kMaxLabels];
  int32_t labelFontSize[kMaxLabels];
  int32_t labelLeftMargin[kMaxLabels];
  int32_t labelStyle[kMaxLabels];
  int32_t labelBackColour[kMaxLabels];
  int32_t labelBackTransparency[kMaxLabels];
  int32_t labelTextColour[kMaxLabels];
  int32_t labelDecoration[kMaxLabels];
  // Sets the length of the page's slot run. Changing it moves the start of every later run, so the
  // slots behind it must be moved in the same step.
  int32_t menuButtonCount;
  MenuButtonStyle menuButtons;
  int32_t linkButtonCount;
  LinkButtonStyle linkButtons;
};

// 8-byte navigation command, then its category and two parameters.
struct SlotCommand {
  uint8_t command[8];
  uint8_t category;
  uint8_t parameter1;
  uint8_t parameter2;
  uint8_t spare;
};

struct Project {
  int32_t bodyStartMark;
  int32_t prefsStartMark;
  int32_t reserved8;
  int32_t menuAspect[kDomainCount];
  // Main-feature settings and encode options, in this order.
  int32_t mainFeatureAspect;
  int32_t sourceListMode;
  int32_t reserved420;
  int32_t pictureQuality;
  int32_t qualityTendency;
  int32_t mainFeatureLength;
  int32_t chapterInterval;
  int32_t firstPlaySetting;
  int32_t playbackPattern;
  int32_t titleCount;
  int32_t mainFeatureSource;
  int32_t overscanMargin;
  int32_t overscanMarginX;
  int32_t strictBitLimit;
  int32_t reserved468;
  int32_t brightness;
  int32_t contrast;
  int32_t saturation;
  char workInputFolder[kPathSize];
  char inputFolder[kPathSize];
  char workOutputFolder[kPathSize];
  char outputFolder[kPathSize];
  char lastButtonTextFile[kPathSize];
  char lastLabelTextFile[kPathSize];
  // Last word of the preferences block: 2,044 + 4 gives kPrefsEnd. What follows is not in the
  // preferences file.
  int32_t prefsEndMark;
  char reserved2048[kPathSize];
  int32_t reserved2308;
  char projectPath[kPathSize];
  MenuPage pages[kMaxPages];
  // Records from this index on may hold leftovers of removed pages, so they must not be read as
  // pages.
  int32_t pageCount;
  // This and the next three arrays are parallel: slot s is entry s of each. They are indexed by
  // position in the page runs, so moving a slot means moving all four entries.
  char slotText[kSlotCapacity][kTextSize];
  SlotCommand slotCommand[kSlotCapacity];
  uint8_t slotFontSize[kSlotCapacity];
  char slotPath[kSlotCapacity][kPathSize];
  int32_t vtsScroll;
  int32_t fontCount;
  char fontNames[kMaxFonts][kFontNameSize];
  // While this is nonzero, ValidateProjectInvariants holds clipboardPage to the limits of an
  // ordinary page.
  int32_t clipboardFull;
  MenuPage clipboardPage;
  char clipboardText[kClipboardSlots][kTextSize];
  SlotCommand clipboardCommand[kClipboardSlots];
  uint8_t clipboardFontSize[kClipboardSlots];
  char clipboardPath[kClipboardSlots][kPathSize];
  int32_t bodyEndMark;

  // 3 MB filled at once (a file read, a copy): its memory comes whole from
  // the system (platform/large_block.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* project, std::size_t size) noexcept;
};

// Offset of bodyEndMark, 3,015,760, plus its 4 bytes.
inline constexpr std::size_t kProjectSize = 3015764;
inline constexpr std::size_t kMenuPageSize = 1216;
inline constexpr std::size_t kPrefsBegin = 4;                       // prefsStartMark
inline constexpr std::size_t kPrefsEnd = 2048;                      // one past prefsEndMark
inline constexpr std::size_t kPrefsSize = kPrefsEnd - kPrefsBegin;  // 2,044

static_assert(sizeof(MenuButtonStyle) == 84);
static_assert(sizeof(LinkButtonStyle) == 68);
static_assert(sizeof(SlotCommand) == 12);

// Fails the build with the field's name as the message when a field has moved. The offsets are
// literals on purpose: computed ones would follow the change they are meant to catch.
#define BRAMBLING_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
BRAMBLING_AT(MenuPage, backgroundPath, 0);
BRAMBLING_AT(MenuPage, background, 260);
BRAMBLING_AT(MenuPage, domain, 264);
BRAMBLING_AT(MenuPage, kind, 268);
BRAMBLING_AT(MenuPage, firstPlay, 272);
BRAMBLING_AT(MenuPage, blind, 276);
BRAMBLING_AT(MenuPage, vtsIndex, 280);
BRAMBLING_AT(MenuPage, labelCount, 284);
// From here the label columns lie 16 x 4 = 64 bytes apart: 288, 352, 416 and so on up to 992.
BRAMBLING_AT(MenuPage, labelX, 288);
BRAMBLING_AT(MenuPage, labelY, 352);
BRAMBLING_AT(MenuPage, labelWidth, 416);
BRAMBLING_AT(MenuPage, labelHeight, 480);
BRAMBLING_AT(MenuPage, labelFont, 544);
BRAMBLING_AT(MenuPage, labelFontSize, 608);
BRAMBLING_AT(MenuPage, labelLeftMargin, 672);
BRAMBLING_AT(MenuPage, labelStyle, 736);
BRAMBLING_AT(MenuPage, labelBackColour, 800);
BRAMBLING_AT(MenuPage, labelBackTransparency, 864);
BRAMBLING_AT(MenuPage, labelTextColour, 928);
BRAMBLING_AT(MenuPage, labelDecoration, 992);
BRAMBLING_AT(MenuPage, menuButtonCount, 1056);
BRAMBLING_AT(MenuPage, menuButtons, 1060);
BRAMBLING_AT(MenuPage, linkButtonCount, 1144);
BRAMBLING_AT(MenuPage, linkButtons, 1148);
static_assert(sizeof(MenuPage) == kMenuPageSize);

BRAMBLING_AT(Project, bodyStartMark, 0);
BRAMBLING_AT(Project, prefsStartMark, 4);
BRAMBLING_AT(Project, reserved8, 8);
BRAMBLING_AT(Project, menuAspect, 12);
BRAMBLING_AT(Project, mainFeatureAspect, 412);
BRAMBLING_AT(Project, sourceListMode, 416);
BRAMBLING_AT(Project, reserved420, 420);
BRAMBLING_AT(Project, pictureQuality, 424);
BRAMBLING_AT(Project, qualityTendency, 428);
BRAMBLING_AT(Project, mainFeatureLength, 432);
BRAMBLING_AT(Project, chapterInterval, 436);
BRAMBLING_AT(Project, firstPlaySetting, 440);
BRAMBLING_AT(Project, playbackPattern, 444);
BRAMBLING_AT(Project, titleCount, 448);
BRAMBLING_AT(Project, mainFeatureSource, 452);
BRAMBLING_AT(Project, overscanMargin, 456);
BRAMBLING_AT(Project, overscanMarginX, 460);
BRAMBLING_AT(Project, strictBitLimit, 464);
BRAMBLING_AT(Project, reserved468, 468);
BRAMBLING_AT(Project, brightness, 472);
BRAMBLING_AT(Project, contrast, 476);
BRAMBLING_AT(Project, saturation, 480);
BRAMBLING_AT(Project, workInputFolder, 484);
BRAMBLING_AT(Project, inputFolder, 744);
BRAMBLING_AT(Project, workOutputFolder, 1004);
BRAMBLING_AT(Project, outputFolder, 1264);
BRAMBLING_AT(Project, lastButtonTextFile, 1524);
BRAMBLING_AT(Project, lastLabelTextFile, 1784);
BRAMBLING_AT(Project, prefsEndMark, 2044);
BRAMBLING_AT(Project, reserved2048, 2048);
BRAMBLING_AT(Project, reserved2308, 2308);
BRAMBLING_AT(Project, projectPath, 2312);
BRAMBLING_AT(Project, pages, 2572);
// 2,572 + 128 x 1,216 = 158,220, so a change in the size of MenuPage shows here as well.
BRAMBLING_AT(Project, pageCount, 158220);
BRAMBLING_AT(Project, slotText, 158224);
BRAMBLING_AT(Project, slotCommand, 1993232);
BRAMBLING_AT(Project, slotFontSize, 2036240);
BRAMBLING_AT(Project, slotPath, 2039824);
BRAMBLING_AT(Project, vtsScroll, 2971664);
BRAMBLING_AT(Project, fontCount, 2971668);
BRAMBLING_AT(Project, fontNames, 2971672);
BRAMBLING_AT(Project, clipboardFull, 2973720);
BRAMBLING_AT(Project, clipboardPage, 2973724);
BRAMBLING_AT(Project, clipboardText, 2974940);
BRAMBLING_AT(Project, clipboardCommand, 3001564);
BRAMBLING_AT(Project, clipboardFontSize, 3002188);
BRAMBLING_AT(Project, clipboardPath, 3002240);
BRAMBLING_AT(Project, bodyEndMark, 3015760);
#undef BRAMBLING_AT
static_assert(sizeof(Project) == kProjectSize);
// An 8-byte member would raise this and could bring in padding that differs between compilers.
static_assert(alignof(Project) == 4);

// --- Slot runs -------------------------------------------------------------

// CP932 bytes of built-in face name 0..3.
const char* BuiltInFontName(int index);

// Reads the page record without a range check, so page must be a valid index.
int SlotCountOf(const Project& project, int page);
int FirstSlotOf(const Project& project, int page);
int SlotsInUse(const Project& project);  // total of all page runs
// This and the next two trust label and i: a value past its group lands in another group or in the
// next page's run. With 5 menu buttons on page 0, menu button 2 of page 1 is slot 25 + 20 + 2 =
// 47. Each call sums the pages before it, and the result holds only until an earlier page or its
// menu button count changes.
inline int LabelSlot(const Project& p, int page, int label) { return FirstSlotOf(p, page) + label; }
inline int LinkButtonSlot(const Project& p, int page, int i) { return FirstSlotOf(p, page) + kLinkSlotBase + i; }
inline int MenuButtonSlot(const Project& p, int page, int i) { return FirstSlotOf(p, page) + kMenuSlotBase + i; }

// Whether the counts keep the limits every array access relies on: pageCount
// 0..128; per page in use labelCount 0..16, menuButtonCount 0..36,
// linkButtonCount 0..4 and menu + link buttons <= 36; slot total <= 3,584;
// fontCount 0..16; the clipboard page, when clipboardFull is set, within the
// same per-page limits. A loaded project file must pass it before it is used.
bool ValidateProjectInvariants(const Project& project);

// --- Defaults --------------------------------------------------------------

// programDirectory is the DOS form of the program directory ("C:\...\").
void ApplyStartupDefaults(Project& project, const char* programDirectory);
void ResetSettings(Project& project);
void ClearPageStore(Project& project);
// The five words the main window resets whatever the preferences file held.
void ApplyMainWindowResets(Project& project);

// Every byte zero, on the heap: 3 MB is too large for a stack.
inline std::unique_ptr<Project> NewZeroedProject() { return std::make_unique<Project>(); }

}  // namespace brambling
