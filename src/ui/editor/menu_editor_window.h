// The modal menu page editor "メニュー画面の編集" of one menu: the canvas at
// client (10, 10), the page operations in the right-hand column, stepping,
// the page flags and "戻る(&R)" in the bottom row, undo and redo, and a
// status line with the pointer's page point and the item under it. The
// window is a view of the MenuEditor: it forwards what the user does and
// shows controls() after every change.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "base/message_sink.h"
#include "disc/build_run.h"
#include "edit/dialog_host.h"
#include "edit/document.h"
#include "edit/menu_editor.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QPushButton;

namespace brambling {

class EditorCanvas;

struct MenuEditorWindowOptions {
  // Null: message boxes over the editor.
  MessageSink* messages = nullptr;
  // Null: the editor's own item and command dialogs.
  DialogHost* dialogs = nullptr;
  // Full host path of the JPEG module; empty: where the program finds it.
  std::string jpegModulePath;
  // Files dropped while this build runs are ignored.
  const BuildRun* run = nullptr;
  // The item selected when the editor opens (a finding's item).
  ItemKind selectKind = ItemKind::None;
  int selectIndex = -1;
};

class MenuEditorWindow : public QDialog {
 public:
  // Opens on firstPage and edits the menu that page belongs to; the JPEG
  // module is loaded here (a failure is reported once).
  MenuEditorWindow(QWidget* parent, Document& document, int firstPage, const HostContext& host,
                   MenuEditorWindowOptions options = {});
  ~MenuEditorWindow() override;

  MenuEditor& editor() { return *editor_; }
  EditorCanvas& canvas() { return *canvas_; }
  const JpegModule* jpegModule() const { return jpeg_.get(); }

 protected:
  // Esc and the close box close the editor as "戻る(&R)" does; Esc while a
  // drag is held cancels the drag only.
  void reject() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateHistoryCommands();
  QPushButton* NewButton(const char* name, const char* text, const char* tip, void (MenuEditor::*command)());
  void ShowControls();
  void ShowHistory();
  void OnEditorClosed();

  Document& document_;
  MenuEditorWindowOptions options_;
  std::unique_ptr<MessageSink> ownMessages_;
  MessageSink* messages_;
  std::unique_ptr<JpegModule> jpeg_;
  std::unique_ptr<DialogHost> ownDialogs_;
  DialogHost* dialogs_;
  std::unique_ptr<MenuEditor> editor_;
  bool finished_ = false;

  EditorCanvas* canvas_ = nullptr;
  QPushButton* pasteBefore_ = nullptr;
  QPushButton* pasteAfter_ = nullptr;
  QPushButton* undoButton_ = nullptr;
  QPushButton* redoButton_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QLabel* counter_ = nullptr;
  QCheckBox* blind_ = nullptr;
  QCheckBox* firstPlay_ = nullptr;
  QLabel* displayTimeLabel_ = nullptr;
  QComboBox* displayTime_ = nullptr;
  QLabel* secondsLabel_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace brambling
