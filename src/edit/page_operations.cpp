#include "edit/page_operations.h"

#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "platform/host_files.h"

namespace brambling {

namespace {

constexpr uint32_t kFirstPlayBit = 0x80000000u;

void SetFirstPlayBit(MenuPage& page, bool on) {
  uint32_t word = static_cast<uint32_t>(page.firstPlay);
  word = on ? (word | kFirstPlayBit) : (word & ~kFirstPlayBit);
  page.firstPlay = static_cast<int32_t>(word);
}

}  // namespace

bool CopyPageToClipboard(Project& project, int page, MessageSink& sink) {
  const MenuPage& p = project.pages[page];
  if (p.menuButtonCount < 0 || p.menuButtonCount > kClipboardMenuButtons) {
    sink.Error(kClipboardTooSmallMessage);
    return false;
  }
  const int first = FirstSlotOf(project, page);
  const int n = SlotCountOf(project, page);
  project.clipboardPage = p;
  for (int j = 0; j < n; ++j) {
    std::memcpy(project.clipboardText[j], project.slotText[first + j], kTextSize);
    project.clipboardCommand[j] = project.slotCommand[first + j];
    project.clipboardFontSize[j] = project.slotFontSize[first + j];
    std::memcpy(project.clipboardPath[j], project.slotPath[first + j], kPathSize);
  }
  project.clipboardFull = 1;
  return true;
}

PageOutcome CutPage(Project& project, const MenuIdentity& menu, int current, MessageSink& sink) {
  if (project.pages[current].menuButtonCount > kClipboardMenuButtons) {
    sink.Error(kClipboardTooSmallMessage);
    return {false, current, false};
  }
  if (!sink.AskYesNo(kCutPageQuestion)) return {false, current, false};
  if (!CopyPageToClipboard(project, current, sink)) return {false, current, false};
  return DeletePage(project, menu, current, false, sink);
}

PageOutcome PastePage(Project& project, const MenuIdentity& menu, int current, bool after, MessageSink& sink) {
  const PageOutcome unchanged{false, current, false};
  const int m = project.clipboardPage.menuButtonCount;
  if (project.clipboardFull != 1 || m < 0 || m > kClipboardMenuButtons) return unchanged;
  if (project.pageCount >= kMaxPages) {
    sink.Error(kPageLimitMessage);
    return unchanged;
  }
  const int n = kSlotsPerPageFixed + m;
  const int total = SlotsInUse(project);
  if (total + n > kSlotCapacity) {
    sink.Error(kMenuButtonTotalMessage);
    return unchanged;
  }
  const int at = after ? current + 1 : current;
  const int before = FirstSlotOf(project, at);
  std::memmove(&project.pages[at + 1], &project.pages[at],
               sizeof(MenuPage) * static_cast<std::size_t>(project.pageCount - at));
  for (int s = total - 1; s >= before; --s) MoveSlot(project, s + n, s);
  MenuPage& page = project.pages[at];
  page = project.clipboardPage;
  page.domain = menu.domain;
  page.vtsIndex = menu.vtsIndex;
  page.kind = menu.kind;
  for (int j = 0; j < n; ++j) {
    std::memcpy(project.slotText[before + j], project.clipboardText[j], kTextSize);
    project.slotCommand[before + j] = project.clipboardCommand[j];
    project.slotFontSize[before + j] = project.clipboardFontSize[j];
    std::memcpy(project.slotPath[before + j], project.clipboardPath[j], kPathSize);
  }
  ++project.pageCount;
  return {true, at, false};
}

PageOutcome DeletePage(Project& project, const MenuIdentity& menu, int current, bool ask, MessageSink& sink) {
  if (ask && !sink.AskYesNo(kDeletePageQuestion)) return {false, current, false};
  RemovePage(project, current);
  if (BelongsToMenu(project, current, menu)) return {true, current, false};
  if (BelongsToMenu(project, current - 1, menu)) return {true, current - 1, false};
  return {true, -1, true};
}

PageOutcome NewPage(Project& project, const MenuIdentity& menu, int current, MessageSink& sink) {
  if (!sink.AskYesNo(kNewPageQuestion)) return {false, current, false};
  if (InsertPageChecked(project, current + 1, menu.domain, menu.vtsIndex, menu.kind, SlotLimitWording::Editor, sink) !=
      kInsertDone)
    return {false, current, false};
  return {true, current + 1, false};
}

int PreviousPageOf(const Project& project, const MenuIdentity& menu, int current) {
  return BelongsToMenu(project, current - 1, menu) ? current - 1 : current;
}

int NextPageOf(const Project& project, const MenuIdentity& menu, int current) {
  return BelongsToMenu(project, current + 1, menu) ? current + 1 : current;
}

bool ClearBlindWhereNotAllowed(Project& project, int page) {
  if (page < 0 || page >= project.pageCount) return false;
  if (BlindAllowed(project, page) == 1 || project.pages[page].blind == 0) return false;
  project.pages[page].blind = 0;
  return true;
}

void SetBlind(Project& project, int page, bool blind) { project.pages[page].blind = blind ? 1 : 0; }

void SetFirstPlay(Project& project, int page, bool firstPlay) {
  if (firstPlay)
    for (int p = 0; p < project.pageCount; ++p) SetFirstPlayBit(project.pages[p], false);
  SetFirstPlayBit(project.pages[page], firstPlay);
}

void SetDisplayTime(Project& project, int page, int entry) {
  const uint32_t word = static_cast<uint32_t>(project.pages[page].firstPlay);
  project.pages[page].firstPlay = static_cast<int32_t>((word & ~0xFFu) | static_cast<uint32_t>(ClampInt(entry, 0, 59)));
}

std::vector<std::string> DisplayTimeTexts() {
  std::vector<std::string> texts;
  for (int s = 1; s <= 60; ++s) {
    char text[8];
    std::snprintf(text, sizeof text, " %d", s);
    texts.push_back(text);
  }
  return texts;
}

bool HasPictureExtension(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view extension = path.substr(path.size() - 4);
  return SjisEqualsIgnoreCase(extension, ".jpg") || SjisEqualsIgnoreCase(extension, ".bmp");
}

DropOutcome DropFile(Project& project, int page, std::string_view hostPath, ClientPoint point, bool buildRunning,
                     const DriveMap& drives, MessageSink& sink) {
  if (buildRunning || page < 0 || page >= project.pageCount) return {};
  std::optional<std::string> dosPath = drives.ToDos(hostPath);
  if (!dosPath || dosPath->size() >= kPathSize) return {};
  if (!HasPictureExtension(*dosPath) || !DosFileExists(drives, *dosPath)) return {};
  MenuPage& p = project.pages[page];
  for (int i = 0; i < LabelCountOf(p); ++i) {
    if (!LabelBox(p, i).Contains(point)) continue;
    p.labelBackColour[i] = static_cast<int32_t>(static_cast<uint32_t>(p.labelBackColour[i]) | kPictureFlag);
    SetFieldText(project.slotPath[LabelSlot(project, page, i)], *dosPath);
    return {true};
  }
  if (!sink.AskYesNo(kReplaceBackgroundQuestion)) return {};
  p.background = static_cast<int32_t>(static_cast<uint32_t>(p.background) | kPictureFlag);
  SetFieldText(p.backgroundPath, *dosPath);
  return {true};
}

PageCounter PageCounterOf(const Project& project, const MenuIdentity& menu, int current) {
  PageCounter counter;
  if (!BelongsToMenu(project, current, menu)) return counter;
  int first = current;
  while (BelongsToMenu(project, first - 1, menu)) --first;
  int last = current;
  while (BelongsToMenu(project, last + 1, menu)) ++last;
  counter.position = current - first + 1;
  counter.total = last - first + 1;
  return counter;
}

std::string PageCounterText(const PageCounter& counter) {
  char text[32];
  std::snprintf(text, sizeof text, kPageCounterPattern, static_cast<unsigned>(counter.position),
                static_cast<unsigned>(counter.total));
  return text;
}

std::string EditorTitleOf(const MenuIdentity& menu, int position) {
  char text[160];
  if (menu.domain == TitleMenu) {
    std::snprintf(text, sizeof text, kTitleMenuEditorTitle, position);
    return text;
  }
  const char* name = menu.kind >= 0 && menu.kind < 5 ? kMenuKindNames[menu.kind] : kSubMenuName;
  std::snprintf(text, sizeof text, kVtsMenuEditorTitle, name, static_cast<unsigned>(menu.vtsIndex + 1), position);
  return text;
}

EditorControls EditorControlsOf(const Project& project, const MenuIdentity& menu, int current) {
  EditorControls controls;
  const PageCounter counter = PageCounterOf(project, menu, current);
  controls.title = EditorTitleOf(menu, counter.position);
  controls.counter = PageCounterText(counter);
  controls.pasteEnabled = project.clipboardFull == 1;
  if (current < 0 || current >= project.pageCount) return controls;
  const MenuPage& page = project.pages[current];
  controls.blindVisible = BlindAllowed(project, current) == 1;
  controls.blindChecked = controls.blindVisible && page.blind == 1;
  if (page.domain == TitleMenu) {
    controls.firstPlayVisible = true;
    controls.firstPlayChecked = (static_cast<uint32_t>(page.firstPlay) & kFirstPlayBit) != 0;
    controls.displayTimeEnabled = controls.firstPlayChecked;
    controls.displayTimeEntry = ClampInt(static_cast<int>(static_cast<uint32_t>(page.firstPlay) & 0xFF), 0, 59);
  }
  return controls;
}

}  // namespace brambling
