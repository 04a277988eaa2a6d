/*
 * Allocates, fills and checks the Project record. No slot start is stored: all pages share one
 * slot array, and a page's run begins where the runs of the pages before it end. Changing a
 * menuButtonCount or the page order therefore shifts later runs, and the slot contents have to
 * move with them. The defaults come in layers, from the full startup set down to resets that touch
 * only settings, pages or a few words.
 */
#include "model/project.h"

#include <cstring>

#include "platform/large_block.h"

namespace brambling {

void* Project::operator new(std::size_t size) { return AllocateLargeBlock(size); }

void Project::operator delete(void* project, std::size_t size) noexcept { FreeLargeBlock(project, size); }

namespace {

// The four built-in face names, in code page 932.
constexpr const char* kBuiltInFontNames[kBuiltInFonts] = {
    "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9",                          // ＭＳ 明朝
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",          // ＭＳ ゴシック
    "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9",                  // ＭＳ Ｐ明朝
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",  // ＭＳ Ｐゴシック
};

void SetSettingDefaults(Project& p) {
  for (int32_t& aspect : p.menuAspect) aspect = Aspect4x3;
  p.mainFeatureAspect = Aspect4x3;
  p.sourceListMode = 0;
  p.reserved420 = 0;
  p.pictureQuality = 2;
  p.qualityTendency = 2;
  p.mainFeatureLength = 10;
  p.chapterInterval = 4;
  p.firstPlaySetting = 0;
  p.playbackPattern = 0;
  p.titleCount = 0;
  p.mainFeatureSource = 0x80;
  p.overscanMargin = 20;
  // Multiplying first keeps the half: 20 * 3 / 2 is 30, while 3 / 2 taken first would give 20.
  p.overscanMarginX = p.overscanMargin * 3 / 2;
  p.strictBitLimit = 0;
  p.reserved468 = 0;
  p.brightness = 0;
  p.contrast = 0;
  p.saturation = 0;
}

// Keeps at most three characters of the directory, so "C:\TOOLS\" and "INPUT\" give "C:\INPUT\".
// The zeroed field supplies the terminator strncat searches for, and the limit leaves a byte for
// the new one.
void SetFolderOnDrive(char (&field)[kPathSize], const char* programDirectory, const char* name) {
  std::memset(field, 0, sizeof field);
  std::size_t drive = std::strlen(programDirectory);
  if (drive > 3) drive = 3;
  std::memcpy(field, programDirectory, drive);
  std::strncat(field, name, sizeof field - drive - 1);
}

}  // namespace

const char* BuiltInFontName(int index) { return kBuiltInFontNames[index]; }

// The 16 label and 4 link places count even when unused: 6 menu buttons make a run of 26.
int SlotCountOf(const Project& project, int page) { return project.pages[page].menuButtonCount + kSlotsPerPageFixed; }

// page may equal pageCount, which gives the end of the last run. With 1 and 6 menu buttons on
// pages 0 and 1, page 2 starts at 21 + 26 = 47.
int FirstSlotOf(const Project& project, int page) {
  int slot = 0;
  for (int q = 0; q < page; ++q) slot += SlotCountOf(project, q);
  return slot;
}

int SlotsInUse(const Project& project) { return FirstSlotOf(project, project.pageCount); }

namespace {

// The sum needs its own test, as 36 menu and 4 link buttons pass singly but make 40. It comes
// last, when both counts are known to be small.
bool PageCountsValid(const MenuPage& page) {
  return page.labelCount >= 0 && page.labelCount <= kMaxLabels && page.menuButtonCount >= 0 &&
         page.menuButtonCount <= kMaxMenuButtons && page.linkButtonCount >= 0 &&
         page.linkButtonCount <= kMaxLinkButtons && page.menuButtonCount + page.linkButtonCount <= kMaxButtons;
}

}  // namespace

// pageCount is tested before it bounds the loop, and each page's counts before they enter the
// total, so damaged counts cannot index past the pages or overflow the sum.
bool ValidateProjectInvariants(const Project& project) {
  if (project.pageCount < 0 || project.pageCount > kMaxPages) return false;
  int slots = 0;
  for (int p = 0; p < project.pageCount; ++p) {
    if (!PageCountsValid(project.pages[p])) return false;
    slots += SlotCountOf(project, p);
  }
  if (slots > kSlotCapacity) return false;
  if (project.fontCount < 0 || project.fontCount > kMaxFonts) return false;
  if (project.clipboardFull != 0 && !PageCountsValid(project.clipboardPage)) return false;
  return true;
}

void ApplyStartupDefaults(Project& project, const char* programDirectory) {
  project.reserved8 = 0;
  SetSettingDefaults(project);
  SetFolderOnDrive(project.inputFolder, programDirectory, "INPUT\\");
  SetFolderOnDrive(project.outputFolder, programDirectory, "VIDEO_TS\\");
  std::memset(project.lastButtonTextFile, 0, kPathSize);
  std::memset(project.lastLabelTextFile, 0, kPathSize);
  for (int i = 0; i < kBuiltInFonts; ++i) {
    std::memset(project.fontNames[i], 0, kFontNameSize);
    std::strcpy(project.fontNames[i], kBuiltInFontNames[i]);
  }
  project.fontCount = kBuiltInFonts;
}

// Page records and slots keep their bytes and merely fall out of use; folders and fonts stay.
void ResetSettings(Project& project) {
  SetSettingDefaults(project);
  project.vtsScroll = 0;
  project.pageCount = 0;
}

void ClearPageStore(Project& project) {
  project.pageCount = 0;
  std::memset(project.pages, 0, sizeof project.pages);
  std::memset(project.slotText, 0, sizeof project.slotText);
  std::memset(project.slotCommand, 0, sizeof project.slotCommand);
  std::memset(project.slotFontSize, 0, sizeof project.slotFontSize);
  std::memset(project.slotPath, 0, sizeof project.slotPath);
  std::memset(&project.clipboardPage, 0, sizeof project.clipboardPage);
  std::memset(project.clipboardText, 0, sizeof project.clipboardText);
  std::memset(project.clipboardCommand, 0, sizeof project.clipboardCommand);
  std::memset(project.clipboardFontSize, 0, sizeof project.clipboardFontSize);
  std::memset(project.clipboardPath, 0, sizeof project.clipboardPath);
}

// Has to follow the reading of the preferences, whose range covers the five setting words and
// would overwrite them again.
void ApplyMainWindowResets(Project& project) {
  ClearPageStore(project);
  project.vtsScroll = 0;
  project.clipboardFull = 0;
  project.sourceListMode = 0;
  project.reserved420 = 0;
  project.pictureQuality = 2;
  project.qualityTendency = 2;
  project.reserved468 = 0;
}

}  // namespace brambling
