#include "edit/document.h"

#include <algorithm>
#include <cstring>

#include "edit/edit_messages.h"
#include "model/page_store.h"

namespace brambling {

namespace {

constexpr std::size_t kPagesBegin = offsetof(Project, pages);
constexpr std::size_t kPagesEnd = kPagesBegin + sizeof(MenuPage) * kMaxPages;
constexpr std::size_t kClipboardBegin = offsetof(Project, clipboardFull);
constexpr std::size_t kClipboardEnd = offsetof(Project, bodyEndMark);
// Fields of a page record that place it among the menus (the main window
// shows the First Play page too).
constexpr std::size_t kIdentityBegin = offsetof(MenuPage, domain);
constexpr std::size_t kIdentityEnd = offsetof(MenuPage, firstPlay) + sizeof(int32_t);
constexpr std::size_t kVtsIndexBegin = offsetof(MenuPage, vtsIndex);
constexpr std::size_t kItemsBegin = offsetof(MenuPage, labelCount);

struct SlotArray {
  std::size_t begin;
  std::size_t elementSize;
};
constexpr SlotArray kSlotArrays[] = {
    {offsetof(Project, slotText), kTextSize},
    {offsetof(Project, slotCommand), sizeof(SlotCommand)},
    {offsetof(Project, slotFontSize), 1},
    {offsetof(Project, slotPath), kPathSize},
};

bool Overlaps(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) { return a0 < b1 && b0 < a1; }

void AddPage(std::vector<int>& pages, int page) {
  if (pages.empty() || pages.back() != page) pages.push_back(page);
}

// The page whose run holds slot, or -1 past the runs in use.
int PageOfSlot(const std::vector<int>& runStarts, int slot) {
  auto after = std::upper_bound(runStarts.begin(), runStarts.end(), slot);
  if (after == runStarts.begin()) return -1;
  const int page = static_cast<int>(after - runStarts.begin()) - 1;
  return page < static_cast<int>(runStarts.size()) - 1 ? page : -1;
}

void Normalise(std::vector<int>& pages) {
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
}

}  // namespace

ChangeSummary SummariseChanges(const Project& project, const std::vector<ByteRange>& ranges) {
  ChangeSummary summary;
  const int pageCount = std::clamp(project.pageCount, 0, kMaxPages);
  std::vector<int> runStarts;  // pageCount + 1 entries: the last is the end of the runs
  int at = 0;
  for (int p = 0; p < pageCount; ++p) {
    runStarts.push_back(at);
    at += SlotCountOf(project, p);
  }
  runStarts.push_back(at);

  for (const ByteRange& r : ranges) {
    const std::size_t begin = r.offset;
    const std::size_t end = begin + r.length;
    bool placed = false;
    if (Overlaps(begin, end, offsetof(Project, pageCount), offsetof(Project, pageCount) + 4)) {
      summary.pageList = true;
      placed = true;
    }
    if (Overlaps(begin, end, kPagesBegin, kPagesEnd)) {
      placed = true;
      const std::size_t first = (std::max(begin, kPagesBegin) - kPagesBegin) / sizeof(MenuPage);
      const std::size_t last = (std::min(end, kPagesEnd) - 1 - kPagesBegin) / sizeof(MenuPage);
      for (std::size_t p = first; p <= last && p < static_cast<std::size_t>(pageCount); ++p) {
        const std::size_t record = kPagesBegin + p * sizeof(MenuPage);
        if (Overlaps(begin, end, record + kIdentityBegin, record + kIdentityEnd) ||
            Overlaps(begin, end, record + kVtsIndexBegin, record + kVtsIndexBegin + 4))
          summary.pageList = true;
        if (Overlaps(begin, end, record, record + kItemsBegin)) AddPage(summary.pages, static_cast<int>(p));
        if (Overlaps(begin, end, record + kItemsBegin, record + sizeof(MenuPage)))
          AddPage(summary.items, static_cast<int>(p));
      }
    }
    for (const SlotArray& array : kSlotArrays) {
      const std::size_t arrayEnd = array.begin + array.elementSize * kSlotCapacity;
      if (!Overlaps(begin, end, array.begin, arrayEnd)) continue;
      placed = true;
      const int first = static_cast<int>((std::max(begin, array.begin) - array.begin) / array.elementSize);
      const int last = static_cast<int>((std::min(end, arrayEnd) - 1 - array.begin) / array.elementSize);
      for (int page = std::max(PageOfSlot(runStarts, first), 0); page < pageCount && runStarts[page] <= last; ++page)
        if (runStarts[page + 1] > first) AddPage(summary.items, page);
    }
    if (Overlaps(begin, end, kClipboardBegin, kClipboardEnd)) {
      summary.clipboard = true;
      placed = true;
    }
    if (!placed) summary.settings = true;
  }
  Normalise(summary.pages);
  Normalise(summary.items);
  return summary;
}

Document::Document(Project& project, std::size_t historyLimit)
    : project_(project), image_(std::make_unique<Project>(project)), history_(historyLimit) {}

Document::~Document() = default;

void Document::Announce(const std::vector<ByteRange>& ranges) {
  if (ranges.empty()) return;
  const ChangeSummary summary = SummariseChanges(project_, ranges);
  if (summary.pageList) emit pageListChanged();
  for (int page : summary.pages) emit pageChanged(page);
  for (int page : summary.items) emit itemsChanged(page);
  if (summary.clipboard) emit clipboardChanged();
  if (summary.settings) emit settingsChanged();
}

void Document::TakeOutsideChanges() {
  const uint8_t* now = Bytes();
  uint8_t* image = reinterpret_cast<uint8_t*>(image_.get());
  std::vector<ByteRange> ranges = ChangedRanges(image, now, kProjectSize);
  for (const ByteRange& r : ranges) std::memcpy(image + r.offset, now + r.offset, r.length);
  Announce(ranges);
}

bool Document::Edit(const std::string& label, const std::function<bool()>& edit) {
  if (editing_) return edit();  // part of the step already running
  TakeOutsideChanges();
  const int viewBefore = view_;
  editing_ = true;
  const bool keep = edit();
  editing_ = false;
  uint8_t* image = reinterpret_cast<uint8_t*>(image_.get());
  if (!keep) {
    for (const ByteRange& r : ChangedRanges(image, Bytes(), kProjectSize))
      std::memcpy(Bytes() + r.offset, image + r.offset, r.length);
    view_ = viewBefore;
    return false;
  }
  if (history_.Record(label, image, Bytes(), kProjectSize, viewBefore, view_)) {
    Announce(history_.NextUndo()->ranges);
    emit historyChanged();
  }
  return true;
}

bool Document::Undo() {
  TakeOutsideChanges();
  const UndoStep* step = history_.Undo(Bytes(), reinterpret_cast<uint8_t*>(image_.get()));
  if (!step) return false;
  view_ = step->viewBefore;
  Announce(step->ranges);
  emit viewRestored(view_);
  emit historyChanged();
  return true;
}

bool Document::Redo() {
  TakeOutsideChanges();
  const UndoStep* step = history_.Redo(Bytes(), reinterpret_cast<uint8_t*>(image_.get()));
  if (!step) return false;
  view_ = step->viewAfter;
  Announce(step->ranges);
  emit viewRestored(view_);
  emit historyChanged();
  return true;
}

void Document::ResetHistory() {
  TakeOutsideChanges();
  history_.Clear();
  emit historyChanged();
}

bool Document::DiscardAllMenus(MessageSink& sink) {
  if (!sink.AskYesNo(kDiscardAllQuestion)) return false;
  return Edit(kDiscardAllStep, [&] {
    project_.vtsScroll = 0;
    project_.pageCount = 0;
    return true;
  });
}

bool Document::InitialiseEverything(MessageSink& sink) {
  if (!sink.AskYesNo(kInitialiseQuestion)) return false;
  return Edit(kInitialiseStep, [&] {
    ResetSettings(project_);
    return true;
  });
}

std::optional<int> Document::OpenMenu(const MenuIdentity& menu, MessageSink& sink) {
  const MenuLocation location = FindMenu(project_, menu.domain, menu.vtsIndex, menu.kind);
  if (location.found) return location.index;
  if (!sink.AskYesNo(kNewPageQuestion)) return std::nullopt;
  const bool made = Edit(kNewMenuPageStep, [&] {
    return InsertPageChecked(project_, location.index, menu.domain, menu.vtsIndex, menu.kind,
                             SlotLimitWording::MainWindow, sink) == kInsertDone;
  });
  if (!made) return std::nullopt;
  return location.index;
}

}  // namespace brambling
