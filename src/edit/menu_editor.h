// One open menu editor over the document: the menu it edits, the current
// page, the selected item, the drag, the repaint level, and every event and
// command of the editor window turned into document steps. The window
// forwards its events here, paints what CanvasPainter makes for
// repaintLevel(), and shows controls(); it decides nothing else.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "base/message_sink.h"
#include "edit/context_menus.h"
#include "edit/dialog_host.h"
#include "edit/document.h"
#include "edit/drag_session.h"
#include "edit/edit_messages.h"
#include "edit/menu_identity.h"
#include "edit/page_operations.h"
#include "edit/repaint_plan.h"
#include "platform/host_paths.h"

namespace brambling {

class MenuEditor : public QObject {
  Q_OBJECT

 public:
  // firstPage: a page of menu (Document::OpenMenu gives the first one).
  MenuEditor(Document& document, const MenuIdentity& menu, int firstPage, MessageSink& sink, DialogHost& dialogs,
             const DriveMap& drives);
  ~MenuEditor() override;

  const MenuIdentity& menu() const { return menu_; }
  int currentPage() const { return current_; }
  // The item last hit by a mouse action; ItemKind::None and -1 when none.
  ItemKind selectedKind() const { return selectedKind_; }
  int selected() const { return selected_; }
  // The box of the selected item on the current page, for the selection
  // outline; nullopt when nothing is selected.
  std::optional<ClientBox> SelectionBox() const;
  // Selects an item of the current page (the check's finding); an index the
  // page does not hold selects nothing.
  void Select(ItemKind kind, int index);
  // After closing every event and command is ignored.
  bool closed() const { return closed_; }

  RepaintLevel repaintLevel() const { return level_; }
  // A paint ran the plan of repaintLevel().
  void Painted() { level_ = RepaintLevel::Nothing; }
  EditorControls controls() const;

  // --- Canvas --------------------------------------------------------------
  // True when a drag starts (the window captures the mouse).
  bool LeftButtonDown(ClientPoint point, Modifiers modifiers);
  // The rubber band to draw while a drag is active.
  std::optional<RubberBand> MouseMove(ClientPoint point);
  std::optional<RubberBand> rubberBand() const { return drag_.Band(); }
  void LeftButtonUp(ClientPoint point, Modifiers modifiers);
  void DoubleClick(ClientPoint point, Modifiers modifiers);
  // The context menu for a right click: the hit item's, the page menu on the
  // empty canvas, nothing (empty) outside the canvas.
  std::vector<MenuEntry> ContextMenuAt(ClientPoint point, Modifiers modifiers);
  void Run(const MenuEntry& entry);
  void Run(EditCommand command, int item);
  // The arrow keys: the selected item moved by (dx, dy) as a drag of that
  // distance would move it, with the same clamps; an item a drag may not
  // move stays.
  void Nudge(int dx, int dy);
  // The Delete key: the selected item's delete entry, with its question.
  void DeleteSelected();
  // Esc while the button is held: the drag ends without a change. False
  // when no drag was active.
  bool CancelDrag();
  // "x 312  y 148   ﾒﾆｭｰﾎﾞﾀﾝ 3": where the pointer is and what lies under it.
  std::string StatusTextAt(ClientPoint point) const;

  // --- Page buttons ----------------------------------------------------------
  void CutPage();
  void CopyPage();
  void PasteBefore();
  void PasteAfter();
  void DeletePage();
  void NewPage();
  void PreviousPage();
  void NextPage();
  void SetBlind(bool checked);
  void SetFirstPlay(bool checked);
  void SetDisplayTime(int entry);
  void DropFile(std::string_view hostPath, ClientPoint point, bool buildRunning);
  // "戻る(&R)".
  void Close();

  void Undo();
  void Redo();

 signals:
  void repaintRequested();
  void controlsChanged();
  void raiseRequested();
  void closeRequested();

 private:
  bool Step(const std::string& label, const std::function<bool()>& edit);
  void Show(int page, const char* label);
  void Land(int page);
  bool PageStep(const char* label, const std::function<PageOutcome()>& operation);
  void Lower(RepaintLevel level);
  void ApplyPageOutcome(const PageOutcome& outcome);
  void OnViewRestored(int page);
  MenuPage& page() { return document_.project().pages[current_]; }
  const MenuPage& page() const { return document_.project().pages[current_]; }

  Document& document_;
  MenuIdentity menu_;
  int current_;
  MessageSink& sink_;
  DialogHost& dialogs_;
  const DriveMap& drives_;
  ItemKind selectedKind_ = ItemKind::None;
  int selected_ = -1;
  DragSession drag_;
  RepaintLevel level_ = RepaintLevel::Everything;
  bool closed_ = false;
};

}  // namespace brambling
