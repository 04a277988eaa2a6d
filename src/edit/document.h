// The one document over the Project: every edit of the editor and of the
// main window runs through it as one undoable step, and it says what
// changed (a page's own fields, a page's items, the page list, the
// clipboard, the settings) so that windows repaint from its signals.
//
// The document keeps an image of the project as it stood after the last
// step. A step is the difference between that image and the project once
// the edit has run; a change made to the project outside the document is
// taken into the image before the next step, so it is never undone by
// someone else's Undo.
#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/message_sink.h"
#include "edit/edit_messages.h"
#include "edit/menu_identity.h"
#include "edit/undo_history.h"
#include "model/project.h"

namespace brambling {

// What a set of changed byte ranges touched, read against the project as it
// is now.
struct ChangeSummary {
  bool pageList = false;  // pageCount, or a page's domain, vtsIndex, kind or First Play word
  bool clipboard = false;
  bool settings = false;   // anything outside the pages, their slots and the clipboard
  std::vector<int> pages;  // pages whose own fields changed (background, flags)
  std::vector<int> items;  // pages whose labels, buttons or slots changed
};
ChangeSummary SummariseChanges(const Project& project, const std::vector<ByteRange>& ranges);

// The window's two history commands (kUndoText, kRedoText); the step's
// label names what they act on.

class Document : public QObject {
  Q_OBJECT

 public:
  explicit Document(Project& project, std::size_t historyLimit = kDefaultHistoryLimit);
  ~Document() override;

  Project& project() { return project_; }
  const Project& project() const { return project_; }
  const UndoHistory& history() const { return history_; }

  // Runs one edit. edit changes the project and returns true to keep what
  // it did; false (a cancelled dialog, a refusal) puts back every byte it
  // changed. A kept edit that changed something becomes one step named
  // label. Returns what edit returned. Edits do not nest.
  bool Edit(const std::string& label, const std::function<bool()>& edit);

  // The page an open editor shows (-1: none); steps remember it on both
  // sides, and Undo and Redo hand it back through viewRestored.
  void SetView(int page) { view_ = page; }
  int view() const { return view_; }

  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  const std::string& UndoLabel() const { return history_.UndoLabel(); }
  const std::string& RedoLabel() const { return history_.RedoLabel(); }
  bool Undo();
  bool Redo();

  // A project was loaded over every byte: the history starts again there.
  void ResetHistory();

  // The main window's commands, each one step after its question:
  // "全ﾒﾆｭｰ破棄(&C)" (pageCount and vtsScroll 0) and "全初期化(&A)"
  // (ResetSettings). False when the answer was No.
  bool DiscardAllMenus(MessageSink& sink);
  bool InitialiseEverything(MessageSink& sink);

  // The first page of a menu for the editor, creating it after
  // "新規にページを作成しますか？" when the menu has none (one step).
  // nullopt after No or a refused page.
  std::optional<int> OpenMenu(const MenuIdentity& menu, MessageSink& sink);

 signals:
  void pageChanged(int page);
  void itemsChanged(int page);
  void pageListChanged();
  void clipboardChanged();
  void settingsChanged();
  void historyChanged();
  // After Undo or Redo: the page the editor showed on that side of the step.
  void viewRestored(int page);

 private:
  void TakeOutsideChanges();
  void Announce(const std::vector<ByteRange>& ranges);
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&project_); }

  Project& project_;
  std::unique_ptr<Project> image_;  // the project after the last step
  UndoHistory history_;
  int view_ = -1;
  bool editing_ = false;
};

}  // namespace brambling
