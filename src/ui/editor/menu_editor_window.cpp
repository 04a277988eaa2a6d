#include "ui/editor/menu_editor_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include "edit/canvas_painter.h"
#include "edit/page_operations.h"
#include "ui/app/qt_message_sink.h"
#include "ui/editor/editor_canvas.h"
#include "ui/editor/qt_dialog_host.h"

namespace brambling {

namespace {

// The first dropped file as a host path, if the drop carries a local file.
std::optional<std::string> DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return QFile::encodeName(url.toLocalFile()).toStdString();
}

// Hidden controls keep their place, so the bottom row does not move when
// a page without the blind box or First Play comes up.
void KeepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

QString HistoryTip(const char* command, const std::string& label) {
  return label.empty() ? QString(command) : QString("%1：%2").arg(command, QString::fromStdString(label));
}

}  // namespace

MenuEditorWindow::MenuEditorWindow(QWidget* parent, Document& document, int firstPage, const HostContext& host,
                                   MenuEditorWindowOptions options)
    : QDialog(parent), document_(document), options_(std::move(options)) {
  setObjectName("menuEditor");
  setWindowTitle(kEditorWindowTitle);
  if (options_.messages) {
    messages_ = options_.messages;
  } else {
    ownMessages_ = std::make_unique<QtMessageSink>(this);
    messages_ = ownMessages_.get();
  }
  if (options_.dialogs) {
    dialogs_ = options_.dialogs;
  } else {
    ownDialogs_ = std::make_unique<QtDialogHost>(this, host, *messages_);
    dialogs_ = ownDialogs_.get();
  }
  editor_ = std::make_unique<MenuEditor>(document_, MenuOf(document_.project().pages[firstPage]), firstPage, *messages_,
                                         *dialogs_, host.drives);
  jpeg_ = LoadEditorJpegModule(*messages_, options_.jpegModulePath);
  canvas_ = new EditorCanvas(this, *editor_, document_.project(), host, jpeg_.get());
  CreateControls();
  CreateHistoryCommands();
  setAcceptDrops(true);
  editor_->Select(options_.selectKind, options_.selectIndex);
  canvas_->setFocus();

  connect(editor_.get(), &MenuEditor::controlsChanged, this, &MenuEditorWindow::ShowControls);
  connect(editor_.get(), &MenuEditor::closeRequested, this, &MenuEditorWindow::OnEditorClosed);
  connect(editor_.get(), &MenuEditor::raiseRequested, this, [this] {
    raise();
    activateWindow();
  });
  connect(&document_, &Document::historyChanged, this, &MenuEditorWindow::ShowControls);
  connect(&document_, &Document::clipboardChanged, this, &MenuEditorWindow::ShowControls);
  ShowControls();
}

// The canvas paints with the editor and the module: it goes first.
MenuEditorWindow::~MenuEditorWindow() { delete canvas_; }

QPushButton* MenuEditorWindow::NewButton(const char* name, const char* text, const char* tip,
                                         void (MenuEditor::*command)()) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, command] { (editor_.get()->*command)(); });
  return button;
}

void MenuEditorWindow::CreateControls() {
  auto* column = new QVBoxLayout;
  column->addWidget(
      NewButton("cutPageButton", "削除→CLIP", "このページを削除してクリップボードへ移します", &MenuEditor::CutPage));
  column->addWidget(
      NewButton("copyPageButton", "複製→CLIP", "このページをクリップボードへ複製します", &MenuEditor::CopyPage));
  column->addWidget(pasteBefore_ =
                        NewButton("pasteBeforeButton", "CLIP→挿入",
                                  "クリップボードのページをこのページの前に挿入します", &MenuEditor::PasteBefore));
  column->addWidget(pasteAfter_ =
                        NewButton("pasteAfterButton", "CLIP→追加", "クリップボードのページをこのページの後に追加します",
                                  &MenuEditor::PasteAfter));
  column->addSpacing(16);
  column->addWidget(NewButton("deletePageButton", "ﾍﾟｰｼﾞ削除", "このページを削除します", &MenuEditor::DeletePage));
  column->addWidget(NewButton("newPageButton", "新ﾍﾟｰｼﾞ追加", "新しいページを追加します", &MenuEditor::NewPage));
  column->addStretch(1);
  auto* history = new QHBoxLayout;
  history->addWidget(undoButton_ = NewButton("undoButton", kUndoText, kUndoText, &MenuEditor::Undo));
  history->addWidget(redoButton_ = NewButton("redoButton", kRedoText, kRedoText, &MenuEditor::Redo));
  column->addLayout(history);

  counter_ = new QLabel(this);
  counter_->setObjectName("pageCounter");
  counter_->setAlignment(Qt::AlignCenter);
  counter_->setMinimumWidth(counter_->fontMetrics().horizontalAdvance("000／000"));

  blind_ = new QCheckBox("ﾌﾞﾗｲﾝﾄﾞﾒﾆｭｰ", this);
  blind_->setObjectName("blindCheck");
  blind_->setToolTip("このページをボタンだけのブラインドメニューにします");
  // toggled, not clicked: a screen reader's toggle sends no click.
  connect(blind_, &QCheckBox::toggled, this, [this](bool checked) { editor_->SetBlind(checked); });

  firstPlay_ = new QCheckBox("First Play", this);
  firstPlay_->setObjectName("firstPlayCheck");
  firstPlay_->setToolTip("ディスクを入れたときにこのページから始めます");
  connect(firstPlay_, &QCheckBox::toggled, this, [this](bool checked) { editor_->SetFirstPlay(checked); });
  displayTimeLabel_ = new QLabel("表示時間：", this);
  displayTimeLabel_->setObjectName("displayTimeLabel");
  displayTime_ = new QComboBox(this);
  displayTime_->setObjectName("displayTimeCombo");
  for (const std::string& text : DisplayTimeTexts()) displayTime_->addItem(QString::fromStdString(text));
  displayTime_->setMaxVisibleItems(15);
  connect(displayTime_, &QComboBox::activated, this, [this](int entry) { editor_->SetDisplayTime(entry); });
  displayTimeLabel_->setBuddy(displayTime_);
  secondsLabel_ = new QLabel("秒", this);
  secondsLabel_->setObjectName("secondsLabel");
  for (QWidget* widget :
       {static_cast<QWidget*>(blind_), static_cast<QWidget*>(firstPlay_), static_cast<QWidget*>(displayTimeLabel_),
        static_cast<QWidget*>(displayTime_), static_cast<QWidget*>(secondsLabel_)})
    KeepPlaceWhenHidden(widget);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(NewButton("previousPageButton", "前ﾍﾟｰｼﾞ", "前のページを表示します", &MenuEditor::PreviousPage));
  bottom->addWidget(counter_);
  bottom->addWidget(NewButton("nextPageButton", "次ﾍﾟｰｼﾞ", "次のページを表示します", &MenuEditor::NextPage));
  bottom->addSpacing(16);
  bottom->addWidget(blind_);
  bottom->addSpacing(16);
  bottom->addWidget(firstPlay_);
  bottom->addWidget(displayTimeLabel_);
  bottom->addWidget(displayTime_);
  bottom->addWidget(secondsLabel_);
  bottom->addStretch(1);
  bottom->addWidget(
      NewButton("returnButton", "戻る(&R)", "編集を終えてメイン画面へ戻ります (Esc)", &MenuEditor::Close));

  status_ = new QLabel(this);
  status_->setObjectName("statusLine");
  status_->setMinimumHeight(status_->fontMetrics().height());
  canvas_->onStatusText = [this](const std::string& text) { status_->setText(QString::fromStdString(text)); };

  // The margins put the canvas at client (10, 10).
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kCanvasLeft, kCanvasTop, kCanvasLeft, kCanvasTop / 2);
  grid->setHorizontalSpacing(12);
  grid->addWidget(canvas_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addLayout(column, 0, 1);
  grid->addLayout(bottom, 1, 0, 1, 2);
  grid->addWidget(status_, 2, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

void MenuEditorWindow::CreateHistoryCommands() {
  undo_ = new QAction(kUndoText, this);
  undo_->setObjectName("undoAction");
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(undo_, &QAction::triggered, this, [this] { editor_->Undo(); });
  addAction(undo_);
  redo_ = new QAction(kRedoText, this);
  redo_->setObjectName("redoAction");
  redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(redo_, &QAction::triggered, this, [this] { editor_->Redo(); });
  addAction(redo_);
}

void MenuEditorWindow::ShowControls() {
  if (editor_->closed()) return;
  const EditorControls c = editor_->controls();
  setWindowTitle(QString::fromStdString(c.title));
  counter_->setText(QString::fromStdString(c.counter));
  pasteBefore_->setEnabled(c.pasteEnabled);
  pasteAfter_->setEnabled(c.pasteEnabled);
  // What the project holds is shown, not taken as the user's toggle.
  const QSignalBlocker blindBlocker(blind_);
  const QSignalBlocker firstPlayBlocker(firstPlay_);
  blind_->setVisible(c.blindVisible);
  blind_->setChecked(c.blindChecked);
  for (QWidget* widget : {static_cast<QWidget*>(firstPlay_), static_cast<QWidget*>(displayTimeLabel_),
                          static_cast<QWidget*>(displayTime_), static_cast<QWidget*>(secondsLabel_)}) {
    widget->setVisible(c.firstPlayVisible);
    widget->setEnabled(c.firstPlayVisible);
  }
  firstPlay_->setChecked(c.firstPlayChecked);
  displayTime_->setEnabled(c.displayTimeEnabled);
  displayTime_->setCurrentIndex(c.displayTimeEntry);
  ShowHistory();
}

void MenuEditorWindow::ShowHistory() {
  const bool canUndo = document_.CanUndo();
  const bool canRedo = document_.CanRedo();
  const QString undoTip = HistoryTip(kUndoText, canUndo ? document_.UndoLabel() : std::string());
  const QString redoTip = HistoryTip(kRedoText, canRedo ? document_.RedoLabel() : std::string());
  undo_->setEnabled(canUndo);
  undoButton_->setEnabled(canUndo);
  undoButton_->setToolTip(undoTip + " (Ctrl+Z)");
  redo_->setEnabled(canRedo);
  redoButton_->setEnabled(canRedo);
  redoButton_->setToolTip(redoTip + " (Ctrl+Shift+Z)");
}

void MenuEditorWindow::OnEditorClosed() {
  if (finished_) return;
  finished_ = true;
  QDialog::done(QDialog::Accepted);
}

void MenuEditorWindow::reject() {
  if (editor_->CancelDrag()) return;
  if (editor_->closed()) {
    OnEditorClosed();
    return;
  }
  editor_->Close();
}

void MenuEditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MenuEditorWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MenuEditorWindow::dropEvent(QDropEvent* event) {
  const std::optional<std::string> file = DroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  const QPoint at = event->position().toPoint();
  editor_->DropFile(*file, {at.x(), at.y()}, options_.run && options_.run->running != 0);
}

}  // namespace brambling
