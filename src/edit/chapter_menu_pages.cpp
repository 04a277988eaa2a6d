#include "edit/chapter_menu_pages.h"

#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "edit/edit_messages.h"
#include "edit/picture_labels.h"
#include "edit/slot_runs.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "nav/button_command.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

// The grid's cells: 4 across, 3 down, inside the frame's safe area.
constexpr int kGridX = 60, kGridY = 70, kCellWidth = 140, kCellHeight = 96, kGapX = 16, kGapY = 24;

void SetSlotText(Project& project, int slot, const std::string& cp932) {
  std::memset(project.slotText[slot], 0, kTextSize);
  std::memcpy(project.slotText[slot], cp932.data(), std::min<size_t>(cp932.size(), kTextSize - 1));
}

void FillChapterPage(Project& project, int page, int firstChapter, int count, const ChapterMenuRequest& request) {
  MenuPage& p = project.pages[page];
  // The menu buttons: the grid, one per chapter.
  MenuButtonStyle& grid = p.menuButtons;
  grid.itemsPerLine = kChapterGridColumns;
  grid.horizontal = 1;
  int x = kGridX, y = kGridY, w = kCellWidth, h = kCellHeight, gapX = kGapX, gapY = kGapY;
  ClampMenuGrid(count, kChapterGridColumns, 1, grid.fontSize, x, y, w, h, gapX, gapY);
  grid.originX = x;
  grid.originY = y;
  grid.width = w;
  grid.height = h;
  grid.gapX = gapX;
  grid.gapY = gapY;
  for (int k = 1; k < count; ++k) {
    OpenSlot(project, MenuButtonSlot(project, page, k));
    ++p.menuButtonCount;
  }
  for (int k = 0; k < count; ++k) {
    const int chapter = firstChapter + k;
    const int slot = MenuButtonSlot(project, page, k);
    SetSlotText(project, slot, ChapterButtonText(chapter));
    SlotCommand& command = project.slotCommand[slot];
    command = SlotCommand{};
    command.category = PlayVtsChapter;
    command.parameter1 = 0;  // the title set's title 1
    command.parameter2 = static_cast<uint8_t>(chapter - 1);
    project.slotFontSize[slot] = 0;
  }
  // The labels: the menu's name (label 0), then a picture over each button.
  p.labelCount = 1 + count;
  for (int k = 0; k < count; ++k) {
    const int label = 1 + k;
    const int chapter = firstChapter + k;
    SetNewPageLabel(p, label);
    const ItemRect box = MenuButtonRect(p, k);
    p.labelX[label] = box.x;
    p.labelY[label] = box.y;
    p.labelWidth[label] = box.width;
    p.labelHeight[label] = box.height;
    const int slot = LabelSlot(project, page, label);
    const std::string picture =
        chapter - 1 < int(request.pictureDosPaths.size()) ? request.pictureDosPaths[chapter - 1] : std::string();
    std::memset(project.slotPath[slot], 0, kPathSize);
    if (!picture.empty() && picture.size() < kPathSize) {
      std::memcpy(project.slotPath[slot], picture.data(), picture.size());
      p.labelBackColour[label] = static_cast<int32_t>(static_cast<uint32_t>(p.labelBackColour[label]) | kPictureFlag);
      SetSlotText(project, slot, "");
    } else {
      SetSlotText(project, slot, ChapterButtonText(chapter));
    }
  }
}

}  // namespace

std::string ChapterButtonText(int chapter) {
  char text[32];
  std::snprintf(text, sizeof text, kChapterButtonPattern, chapter);
  return Utf8ToCp932(text).value_or("");
}

std::string ChapterPictureName(const std::string& projectStem, int vts, int chapter) {
  char name[32];
  std::snprintf(name, sizeof name, "VTS%02d_CH%02d.jpg", vts, chapter);
  return projectStem.empty() ? std::string(name) : projectStem + "_" + name;
}

ChapterMenuResult MakeChapterMenuPages(Project& project, const ChapterMenuRequest& request) {
  ChapterMenuResult result;
  if (request.vts < 1 || request.vts > 99 || request.chapters < 1 || request.chapters > kMaxTitleChapters) {
    result.message = kNoChaptersMessage;
    return result;
  }
  const int vtsIndex = request.vts - 1;
  const int pages = (request.chapters + kChaptersPerMenuPage - 1) / kChaptersPerMenuPage;
  // Refused before anything changes: the work runs on a copy of the pages.
  auto work = std::make_unique<Project>(project);
  for (MenuLocation old = FindMenu(*work, TitleSet, vtsIndex, KindChapter); old.found;
       old = FindMenu(*work, TitleSet, vtsIndex, KindChapter))
    RemovePage(*work, old.index);
  if (work->pageCount + pages > kMaxPages) {
    result.message = kPageLimitMessage;
    return result;
  }
  const int extraSlots = request.chapters - pages;  // the buttons past each page's first
  const MenuLocation where = FindMenu(*work, TitleSet, vtsIndex, KindChapter);
  for (int i = 0; i < pages; ++i) {
    if (InsertPage(*work, where.index + i, TitleSet, vtsIndex, KindChapter) != kInsertDone) {
      result.message = kPageLimitMessage;
      return result;
    }
  }
  if (SlotsInUse(*work) + extraSlots > kSlotCapacity) {
    result.message = kMenuItemLimitMessage;
    return result;
  }
  for (int i = 0; i < pages; ++i) {
    const int first = 1 + i * kChaptersPerMenuPage;
    FillChapterPage(*work, where.index + i, first, std::min(kChaptersPerMenuPage, request.chapters - first + 1),
                    request);
  }
  std::memcpy(static_cast<void*>(&project), work.get(), sizeof(Project));
  result.ok = true;
  result.firstPage = where.index;
  result.pages = pages;
  return result;
}

}  // namespace brambling
