#include "edit/menu_editor.h"

#include <array>
#include <cstdio>

#include "edit/edit_messages.h"
#include "edit/item_operations.h"
#include "model/item_boxes.h"
#include "model/page_store.h"

namespace brambling {

namespace {

std::string DragLabelOf(const DragStart& start) {
  const bool move = start.handle == kHandleMove;
  switch (start.kind) {
    case ItemKind::Label: return NumberedText(move ? kLabelMoveStep : kLabelResizeStep, start.index + 1);
    case ItemKind::MenuButton:
      if (start.index != 0) return kMenuButtonSpacingStep;
      return move ? kMenuButtonMoveStep : kMenuButtonResizeStep;
    case ItemKind::LinkButton:
      if (!move) return kLinkButtonResizeStep;
      return kLinkButtonMoveStep;
    case ItemKind::None: break;
  }
  return {};
}

}  // namespace

MenuEditor::MenuEditor(Document& document, const MenuIdentity& menu, int firstPage, MessageSink& sink,
                       DialogHost& dialogs, const DriveMap& drives)
    : document_(document), menu_(menu), current_(firstPage), sink_(sink), dialogs_(dialogs), drives_(drives) {
  connect(&document_, &Document::viewRestored, this, &MenuEditor::OnViewRestored);
  Show(firstPage, kBlindMenuStep);
}

MenuEditor::~MenuEditor() { document_.SetView(-1); }

EditorControls MenuEditor::controls() const { return EditorControlsOf(document_.project(), menu_, current_); }

bool MenuEditor::Step(const std::string& label, const std::function<bool()>& edit) {
  document_.SetView(current_);
  return document_.Edit(label, edit);
}

void MenuEditor::Lower(RepaintLevel level) {
  if (level == RepaintLevel::Nothing) return;
  level_ = brambling::Lower(level_, level);
  emit repaintRequested();
}

// A shown page where a blind menu is not allowed has its flag cleared, as
// part of the step that brought the page up.
void MenuEditor::Land(int page) {
  current_ = page;
  ClearBlindWhereNotAllowed(document_.project(), page);
  document_.SetView(page);
}

void MenuEditor::Show(int page, const char* label) {
  if (BlindAllowed(document_.project(), page) != 1 && document_.project().pages[page].blind != 0) {
    Step(label, [&] {
      Land(page);
      return true;
    });
  }
  current_ = page;
  document_.SetView(current_);
  selectedKind_ = ItemKind::None;
  selected_ = -1;
  drag_.Cancel();
  level_ = RepaintLevel::Everything;
  emit controlsChanged();
  emit repaintRequested();
}

void MenuEditor::OnViewRestored(int page) {
  if (closed_) return;
  if (BelongsToMenu(document_.project(), page, menu_)) {
    current_ = page;
  } else if (!BelongsToMenu(document_.project(), current_, menu_)) {
    // The step undone made the menu's pages; nothing of it is left to show.
    closed_ = true;
    emit closeRequested();
    return;
  }
  selectedKind_ = ItemKind::None;
  selected_ = -1;
  drag_.Cancel();
  level_ = RepaintLevel::Everything;
  emit controlsChanged();
  emit repaintRequested();
}

bool MenuEditor::LeftButtonDown(ClientPoint point, Modifiers modifiers) {
  if (closed_) return false;
  const DragSession::Press press = drag_.Begin(page(), point, modifiers);
  selectedKind_ = press.dragging ? press.hit.kind : ItemKind::None;
  selected_ = press.dragging ? press.hit.index : -1;
  return press.dragging;
}

std::optional<RubberBand> MenuEditor::MouseMove(ClientPoint point) { return drag_.Follow(point); }

void MenuEditor::LeftButtonUp(ClientPoint point, Modifiers modifiers) {
  if (closed_) return;
  std::optional<DragSession::Release> release = drag_.End(point, modifiers);
  emit repaintRequested();  // the rubber band goes
  if (!release) return;
  RepaintLevel level = RepaintLevel::Nothing;
  Step(DragLabelOf(release->start), [&] {
    level = ApplyDrag(page(), release->start, release->dx, release->dy);
    return true;
  });
  Lower(level);
}

void MenuEditor::DoubleClick(ClientPoint point, Modifiers modifiers) {
  if (closed_) return;
  const Hit hit = HitTest(page(), point, modifiers);
  switch (hit.kind) {
    case ItemKind::LinkButton: Run(EditCommand::EditLinkButton, hit.index); return;
    case ItemKind::MenuButton: Run(EditCommand::EditMenuButton, hit.index); return;
    case ItemKind::Label: Run(EditCommand::EditLabel, hit.index); return;
    case ItemKind::None:
      if (OnCanvas(point)) Run(EditCommand::PageBackground, -1);
      return;
  }
}

std::optional<ClientBox> MenuEditor::SelectionBox() const {
  if (closed_) return std::nullopt;
  const MenuPage& p = page();
  switch (selectedKind_) {
    case ItemKind::Label:
      if (selected_ >= 0 && selected_ < LabelCountOf(p)) return LabelBox(p, selected_);
      break;
    case ItemKind::MenuButton:
      if (selected_ >= 0 && selected_ < MenuButtonCountOf(p)) return MenuButtonBox(p, selected_);
      break;
    case ItemKind::LinkButton:
      if (selected_ >= 0 && selected_ < LinkButtonCountOf(p)) return LinkButtonBox(p, selected_);
      break;
    case ItemKind::None: break;
  }
  return std::nullopt;
}

void MenuEditor::Select(ItemKind kind, int index) {
  if (closed_) return;
  selectedKind_ = kind;
  selected_ = index;
  if (!SelectionBox()) {
    selectedKind_ = ItemKind::None;
    selected_ = -1;
  }
  emit repaintRequested();
}

void MenuEditor::Nudge(int dx, int dy) {
  if (closed_ || drag_.active()) return;
  const std::optional<ClientBox> box = SelectionBox();
  if (!box) return;
  const Hit hit{selectedKind_, selected_, *box};
  if (DragRightOf(page(), hit) == DragRight::Refused) return;
  const DragStart start{selectedKind_, selected_, kHandleMove, *box, {box->left, box->top}};
  RepaintLevel level = RepaintLevel::Nothing;
  Step(DragLabelOf(start), [&] {
    level = ApplyDrag(page(), start, dx, dy);
    return true;
  });
  Lower(level);
}

void MenuEditor::DeleteSelected() {
  if (closed_ || drag_.active()) return;
  const std::optional<ClientBox> box = SelectionBox();
  if (!box) return;
  const EditCommand command = selectedKind_ == ItemKind::Label        ? EditCommand::DeleteLabel
                              : selectedKind_ == ItemKind::MenuButton ? EditCommand::DeleteMenuButton
                                                                      : EditCommand::DeleteLinkButton;
  const int item = selected_;
  for (const MenuEntry& entry : ContextMenuOf(page(), Hit{selectedKind_, selected_, *box})) {
    if (entry.command != command || entry.item != item) continue;
    Run(entry);
    emit repaintRequested();
    return;
  }
}

bool MenuEditor::CancelDrag() {
  if (!drag_.active()) return false;
  drag_.Cancel();
  emit repaintRequested();  // the rubber band goes
  return true;
}

std::vector<MenuEntry> MenuEditor::ContextMenuAt(ClientPoint point, Modifiers modifiers) {
  if (closed_) return {};
  const Hit hit = HitTest(page(), point, modifiers);
  if (hit.kind == ItemKind::None && !OnCanvas(point)) return {};
  if (hit.kind != ItemKind::None) {
    selectedKind_ = hit.kind;
    selected_ = hit.index;
  }
  return ContextMenuOf(page(), hit);
}

void MenuEditor::Run(const MenuEntry& entry) {
  if (!entry.separator()) Run(entry.command, entry.item);
}

void MenuEditor::Run(EditCommand command, int item) {
  if (closed_) return;
  OperationResult result;
  EditContext context{document_.project(), current_, sink_, dialogs_, drives_};
  const std::string label = ItemOperationLabel(page(), command, item);
  const auto counts = [this] {
    const MenuPage& p = page();
    return std::array{LabelCountOf(p), MenuButtonCountOf(p), LinkButtonCountOf(p)};
  };
  const auto before = counts();
  Step(label, [&] {
    result = RunItemOperation(command, item, context);
    return result.keep;
  });
  // Items added or deleted: the numbers move, the selection goes.
  if (counts() != before) {
    selectedKind_ = ItemKind::None;
    selected_ = -1;
  }
  if (result.keep) Lower(result.level);
}

std::string MenuEditor::StatusTextAt(ClientPoint point) const {
  if (closed_ || !OnCanvas(point)) return {};
  const ClientPoint at = PagePointOf(point);
  char text[96];
  int n = std::snprintf(text, sizeof text, "x %d  y %d", at.x, at.y);
  const Hit hit = HitTest(page(), point, {});
  if (hit.kind != ItemKind::None && n > 0)
    std::snprintf(text + n, sizeof text - n, "   %s %d", kStatusItemWords[static_cast<int>(hit.kind)], hit.index + 1);
  return text;
}

void MenuEditor::ApplyPageOutcome(const PageOutcome& outcome) {
  if (!outcome.keep) return;
  if (outcome.close) {
    Close();
    return;
  }
  Show(outcome.current, "");
}

bool MenuEditor::PageStep(const char* label, const std::function<PageOutcome()>& operation) {
  if (closed_) return false;
  PageOutcome outcome;
  Step(label, [&] {
    outcome = operation();
    if (outcome.keep && outcome.close) document_.SetView(-1);
    if (outcome.keep && !outcome.close) Land(outcome.current);
    return outcome.keep;
  });
  ApplyPageOutcome(outcome);
  return outcome.keep;
}

void MenuEditor::CopyPage() {
  if (closed_) return;
  Step(kCopyPageStep, [&] { return CopyPageToClipboard(document_.project(), current_, sink_); });
  emit controlsChanged();
}

void MenuEditor::CutPage() {
  PageStep(kCutPageStep, [&] { return brambling::CutPage(document_.project(), menu_, current_, sink_); });
}

void MenuEditor::PasteBefore() {
  PageStep(kPasteBeforeStep, [&] { return PastePage(document_.project(), menu_, current_, false, sink_); });
}

void MenuEditor::PasteAfter() {
  PageStep(kPasteAfterStep, [&] { return PastePage(document_.project(), menu_, current_, true, sink_); });
}

void MenuEditor::DeletePage() {
  PageStep(kDeletePageStep, [&] { return brambling::DeletePage(document_.project(), menu_, current_, true, sink_); });
}

void MenuEditor::NewPage() {
  PageStep(kNewPageStep, [&] { return brambling::NewPage(document_.project(), menu_, current_, sink_); });
}

void MenuEditor::PreviousPage() {
  if (closed_) return;
  const int page = PreviousPageOf(document_.project(), menu_, current_);
  if (page != current_) Show(page, kPreviousPageStep);
}

void MenuEditor::NextPage() {
  if (closed_) return;
  const int page = NextPageOf(document_.project(), menu_, current_);
  if (page != current_) Show(page, kNextPageStep);
}

void MenuEditor::SetBlind(bool checked) {
  if (closed_) return;
  if (BlindAllowed(document_.project(), current_) != 1) return;
  Step(kBlindMenuStep, [&] {
    brambling::SetBlind(document_.project(), current_, checked);
    return true;
  });
  emit controlsChanged();
}

void MenuEditor::SetFirstPlay(bool checked) {
  if (closed_) return;
  if (page().domain != TitleMenu) return;
  Step(kFirstPlayStep, [&] {
    brambling::SetFirstPlay(document_.project(), current_, checked);
    return true;
  });
  emit controlsChanged();
}

void MenuEditor::SetDisplayTime(int entry) {
  if (closed_) return;
  if (page().domain != TitleMenu) return;
  Step(kDisplayTimeStep, [&] {
    brambling::SetDisplayTime(document_.project(), current_, entry);
    return true;
  });
  emit controlsChanged();
}

void MenuEditor::DropFile(std::string_view hostPath, ClientPoint point, bool buildRunning) {
  if (closed_) return;
  DropOutcome outcome;
  Step(kDropFileStep, [&] {
    outcome = brambling::DropFile(document_.project(), current_, hostPath, point, buildRunning, drives_, sink_);
    return outcome.changed;
  });
  if (!outcome.changed) return;
  emit raiseRequested();
  Lower(RepaintLevel::Everything);
}

void MenuEditor::Close() {
  if (closed_) return;
  closed_ = true;
  drag_.Cancel();
  document_.SetView(-1);
  emit closeRequested();
}

void MenuEditor::Undo() {
  if (!closed_) document_.Undo();
}

void MenuEditor::Redo() {
  if (!closed_) document_.Redo();
}

}  // namespace brambling
