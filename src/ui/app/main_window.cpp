#include "ui/app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QValidator>
#include <utility>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "disc/build_driver.h"
#include "edit/check_rules.h"
#include "edit/dialog_fields.h"
#include "edit/document.h"
#include "model/preferences.h"
#include "model/project_file.h"
#include "mux/disc_file_names.h"
#include "platform/host_files.h"
#include "platform/install_paths.h"
#include "ui/app/check_window.h"
#include "ui/app/help_window.h"
#include "ui/app/main_feature_dialog.h"
#include "ui/app/menu_editor_hook.h"
#include "ui/app/options_dialog.h"
#include "ui/app/path_choosers.h"
#include "ui/app/progress_window.h"
#include "ui/app/qt_message_sink.h"
#include "ui/app/version_dialog.h"
#include "ui/controls/dialog_controls.h"
#include "ui/preview/disc_preview_window.h"

namespace brambling {

namespace {

constexpr const char* kProjectDialogFilter = "ﾌﾟﾛｼﾞｪｸﾄ(*.prj)";
constexpr const char* kKindHeadings[kMenuKinds] = {"ﾙｰﾄ", "ﾁｬﾌﾟﾀｰ", "音声", "字幕", "ｱﾝｸﾞﾙ"};

QString Shown(std::string_view cp932) { return QString::fromStdString(Cp932ToUtf8Lossy(cp932)); }

// The field's text in CP932; characters the code page cannot hold (only
// possible in a text the program put there itself) are left out.
std::string Cp932Of(const QString& text) {
  if (auto whole = Utf8ToCp932(text.toStdString())) return *whole;
  std::string out;
  for (char32_t c : text.toUcs4())
    if (auto one = Utf8ToCp932(QString::fromUcs4(&c, 1).toStdString())) out += *one;
  return out;
}

// Only what a DOS path of the Project can hold: CP932, at most 259 bytes.
// The characters of the last text refused for CP932 are kept for the
// message that names them.
class DosPathValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    const std::optional<std::string> cp932 = Utf8ToCp932(input.toStdString());
    if (!cp932) refused = CharactersOutsideCp932(input.toStdString());
    return cp932 && cp932->size() <= kMaxDosPath ? Acceptable : Invalid;
  }
  mutable std::vector<std::string> refused;
};

// The wait cursor while the progress window is up: from the first stage
// shown to the end of the run, before its message.
class WaitCursorHost : public BuildHost {
 public:
  explicit WaitCursorHost(BuildHost& window) : window_(window) {}
  ~WaitCursorHost() override { Restore(); }
  void PumpWaitingMessages() override { window_.PumpWaitingMessages(); }
  bool AbortRequested() const override { return window_.AbortRequested(); }
  void DrawProgress(double fraction, ProgressColour fill) override { window_.DrawProgress(fraction, fill); }
  void SetStage(const char* stage) override {
    if (!waiting_) QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
    window_.SetStage(stage);
  }
  void CloseProgress() override {
    window_.CloseProgress();
    Restore();
  }

 private:
  void Restore() {
    if (waiting_) QApplication::restoreOverrideCursor();
    waiting_ = false;
  }
  BuildHost& window_;
  bool waiting_ = false;
};

QLabel* NewLabel(QWidget* parent, const QString& text, int id = 0) {
  auto* label = new QLabel(text, parent);
  if (id != 0) label->setObjectName(QString("id%1").arg(id));
  return label;
}

QLabel* NewCount(QWidget* parent, int id) {
  QLabel* count = NewLabel(parent, "0", id);
  count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  count->setMinimumWidth(count->fontMetrics().horizontalAdvance("0000"));
  return count;
}

QCheckBox* NewWideBox(QWidget* parent, int id) {
  auto* box = new QCheckBox("16：9", parent);
  box->setObjectName(QString("id%1").arg(id));
  return box;
}

// The desktop's browser, when the desktop names one for HTML pages: the
// opener itself starts even where nothing would show the page.
bool OpenInDesktopBrowser(const QUrl& url) {
  if (QStandardPaths::findExecutable("xdg-open").isEmpty()) return false;
  QProcess query;
  query.start("xdg-mime", {"query", "default", "text/html"});
  if (!query.waitForFinished(2000) || query.readAllStandardOutput().trimmed().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

QFrame* NewRule(QWidget* parent) {
  auto* rule = new QFrame(parent);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

}  // namespace

MainWindow::MainWindow(Project& project, const HostContext& host, MainWindowOptions options)
    : project_(project), host_(host), options_(std::move(options)) {
  if (options_.messages) {
    messages_ = options_.messages;
  } else {
    ownMessages_ = std::make_unique<QtMessageSink>(this);
    messages_ = ownMessages_.get();
  }
  document_ = std::make_unique<Document>(project_);
  setObjectName("mainWindow");
  setWindowTitle(kProgramCaption);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  CreateMenuBar();
  CreateControls();

  run_.running = 0;
  run_.abortRequested = 0;
  ApplyMainWindowResets(project_);
  RefreshMainWindow();
  ShowOutputFolder();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::NewButton(int id, const char* text, std::function<void()> command) {
  auto* button = new QPushButton(QString::fromUtf8(text), centralWidget());
  button->setObjectName(QString("id%1").arg(id));
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, std::move(command));
  return button;
}

QPushButton* MainWindow::NewButton(int id, const char* text, void (MainWindow::*command)()) {
  return NewButton(id, text, [this, command] { (this->*command)(); });
}

void MainWindow::CreateControls() {
  auto* dialog = new QWidget(this);
  dialog->setObjectName("mainDialog");
  setCentralWidget(dialog);
  QFont font = dialog->font();
  font.setFamilies({"IPAGothic", font.family()});
  dialog->setFont(font);
  auto* outer = new QVBoxLayout(dialog);

  // The title menu and the five title-set rows share one grid, so that the
  // counts and "編集" buttons line up: column 0 the arrows, 1-2 the row
  // names, 3 + 2k the count and 4 + 2k the button of kind k, 13 the box.
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(6);
  outer->addLayout(grid);
  // Buttons as wide as their text: the grid's spare width goes to column 12.
  auto compact = [](QPushButton* button) {
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
    return button;
  };
  auto editButton = [this, compact](int id) { return compact(NewButton(id, "編集", [this, id] { OnOpenMenu(id); })); };
  grid->setColumnStretch(12, 1);

  grid->addWidget(NewLabel(dialog, "◆ ﾀｲﾄﾙﾒﾆｭｰ"), 0, 1);
  grid->addWidget(NewLabel(dialog, "〔画面数〕"), 0, 2, Qt::AlignRight);
  titlePageCount_ = NewCount(dialog, 1001);
  grid->addWidget(titlePageCount_, 0, 3);
  grid->addWidget(editButton(kTitleMenuButtonId), 0, 4);
  firstPlay_ = NewLabel(dialog, "◆ First Play： なし", 1002);
  grid->addWidget(firstPlay_, 0, 6, 1, 5);
  grid->addWidget(NewLabel(dialog, "ｱｽﾍﾟｸﾄ比"), 0, 12, Qt::AlignRight);
  titleWide_ = NewWideBox(dialog, 155);
  grid->addWidget(titleWide_, 0, 13);

  grid->addWidget(NewRule(dialog), 1, 0, 1, 14);

  grid->addWidget(NewLabel(dialog, "〔画面数〕"), 2, 2, Qt::AlignRight);
  for (int k = 0; k < kMenuKinds; ++k)
    grid->addWidget(NewLabel(dialog, kKindHeadings[k]), 2, 3 + 2 * k, 1, 2, Qt::AlignCenter);
  grid->addWidget(NewLabel(dialog, "ｱｽﾍﾟｸﾄ比"), 2, 13);
  for (int r = 0; r < kVtsRows; ++r) {
    const int line = 3 + r;
    grid->addWidget(NewLabel(dialog, "◆ ｻﾌﾞﾒﾆｭｰ"), line, 1);
    vtsNumbers_[r] = NewLabel(dialog, "VTS01", 1500 + r);
    grid->addWidget(vtsNumbers_[r], line, 2);
    for (int k = 0; k < kMenuKinds; ++k) {
      pageCounts_[r][k] = NewCount(dialog, 2000 + 10 * r + k);
      grid->addWidget(pageCounts_[r][k], line, 3 + 2 * k);
      grid->addWidget(editButton(VtsMenuButtonId(r, k)), line, 4 + 2 * k);
    }
    rowWide_[r] = NewWideBox(dialog, 149 + r);
    grid->addWidget(rowWide_[r], line, 13);
  }
  grid->addWidget(compact(NewButton(122, "↑", &MainWindow::OnScrollUp)), 3, 0);
  grid->addWidget(compact(NewButton(123, "↓", &MainWindow::OnScrollDown)), 3 + kVtsRows - 1, 0);

  outer->addWidget(NewRule(dialog));

  auto* settings = new QHBoxLayout();
  settings->addWidget(NewButton(113, "全ﾒﾆｭｰ破棄(&C)", &MainWindow::OnDiscardAllMenus));
  settings->addStretch();
  settings->addWidget(NewButton(159, "本編の設定...", &MainWindow::OnMainFeatureSettings));
  settings->addWidget(NewButton(157, "ｵﾌﾟｼｮﾝ設定...", &MainWindow::OnEncodingOptions));
  outer->addLayout(settings);

  auto* output = new QHBoxLayout();
  output->addWidget(NewLabel(dialog, "出力先ﾌｫﾙﾀﾞ："));
  outputFolder_ = new QLineEdit(dialog);
  outputFolder_->setObjectName("id114");
  auto* validator = new DosPathValidator(outputFolder_);
  outputFolder_->setValidator(validator);
  // A character CP932 cannot hold is not taken, and the message says which.
  connect(outputFolder_, &QLineEdit::inputRejected, this, [this, validator] {
    if (validator->refused.empty()) return;
    const std::vector<std::string> refused = std::exchange(validator->refused, {});
    messages_->Error(CharactersOutsideCp932Text(refused));
  });
  MakePathField(outputFolder_, host_.drives);
  outputFolder_->setMinimumWidth(outputFolder_->fontMetrics().horizontalAdvance(QString(32, 'M')));
  output->addWidget(outputFolder_, 1);
  output->addWidget(NewButton(115, "参照...", &MainWindow::OnChooseOutputFolder));
  outer->addLayout(output);

  auto* commands = new QHBoxLayout();
  commands->addWidget(NewButton(160, "全初期化(&A)", &MainWindow::OnInitialiseEverything));
  QPushButton* help = NewButton(121, "ﾍﾙﾌﾟ(&H)", &MainWindow::OnHelp);
  help->installEventFilter(this);
  commands->addWidget(help);
  commands->addStretch();
  commands->addWidget(NewButton(112, "ﾒﾆｭｰ作成(&G)", &MainWindow::OnBuild));
  commands->addWidget(NewButton(2, "終了(&X)", [this] { close(); }));
  outer->addLayout(commands);
}

void MainWindow::CreateMenuBar() {
  auto add = [this](QMenu* menu, int id, const char* text, void (MainWindow::*command)()) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString("id%1").arg(id));
    connect(action, &QAction::triggered, this, command);
  };
  QMenu* file = menuBar()->addMenu("ﾌｧｲﾙ(&F)");
  QAction* leave = file->addAction("終了(&X)");
  leave->setObjectName("id1050");
  connect(leave, &QAction::triggered, this, &MainWindow::close);
  QMenu* project = menuBar()->addMenu("ﾌﾟﾛｼﾞｪｸﾄ(&P)");
  add(project, 103, "前回の編集内容を読み込む(&C)", &MainWindow::OnLoadHistory);
  add(project, 101, "プロジェクトを開く(&L)...", &MainWindow::OnOpenProject);
  add(project, 102, "プロジェクトを保存(&S)...", &MainWindow::OnSaveProject);
  project->addSeparator();
  QAction* check = project->addAction("点検...");
  check->setObjectName("checkCommand");
  connect(check, &QAction::triggered, this, &MainWindow::OnCheck);
  QAction* preview = project->addAction("ディスクのプレビュー...");
  preview->setObjectName("previewCommand");
  connect(preview, &QAction::triggered, this, &MainWindow::OnPreview);
  QMenu* help = menuBar()->addMenu("ﾍﾙﾌﾟ(&H)");
  menuBar()->installEventFilter(this);
  add(help, 1910, "ﾍﾙﾌﾟ(&H)", &MainWindow::OnHelp);
  help->addSeparator();
  add(help, 1920, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", &MainWindow::OnVersion);
}

void MainWindow::CentreOnScreen() {
  adjustSize();
  QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize frame = frameGeometry().size();
  move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

void MainWindow::RefreshMainWindow() {
  const MainWindowView view = MainWindowViewOf(project_);
  titlePageCount_->setText(QString::fromStdString(view.titlePageCount));
  firstPlay_->setText(QString::fromStdString(view.firstPlay));
  titleWide_->setChecked(view.checks.titleMenu);
  for (int r = 0; r < kVtsRows; ++r) {
    vtsNumbers_[r]->setText(QString::fromStdString(view.vtsNumbers[r]));
    for (int k = 0; k < kMenuKinds; ++k) pageCounts_[r][k]->setText(QString::fromStdString(view.pageCounts[r][k]));
    rowWide_[r]->setChecked(view.checks.rows[r]);
  }
}

AspectChecks MainWindow::Checks() const {
  AspectChecks checks;
  checks.titleMenu = titleWide_->isChecked();
  for (int r = 0; r < kVtsRows; ++r) checks.rows[r] = rowWide_[r]->isChecked();
  return checks;
}

std::string MainWindow::OutputFolderText() const {
  return DosPathOfTyped(Cp932Of(outputFolder_->text()), host_.drives);
}

void MainWindow::ShowOutputFolder() { outputFolder_->setText(Shown(FieldText(project_.outputFolder))); }

void MainWindow::OnOpenMenu(int controlId) {
  if (Building()) return;
  const std::optional<MenuButtonTarget> target = MenuButtonTargetOf(controlId);
  if (!target) return;
  const std::optional<int> page = PrepareMenuPage(project_, Checks(), *target, *messages_);
  if (!page) return;
  OpenMenuEditor(this, *document_, host_, *messages_, *page);
  RefreshMainWindow();
}

void MainWindow::OnScrollUp() {
  if (Building()) return;
  project_.vtsScroll = ScrolledUp(project_.vtsScroll);
  RefreshMainWindow();
}

void MainWindow::OnScrollDown() {
  if (Building()) return;
  project_.vtsScroll = ScrolledDown(project_.vtsScroll);
  RefreshMainWindow();
}

void MainWindow::OnDiscardAllMenus() {
  if (Building()) return;
  if (!DiscardAllMenus(project_, *messages_)) return;
  document_->ResetHistory();
  RefreshMainWindow();
}

void MainWindow::OnMainFeatureSettings() {
  if (Building()) return;
  RunMainFeatureDialog(this, project_, host_, *messages_);
}

void MainWindow::OnEncodingOptions() {
  if (Building()) return;
  RunOptionsDialog(this, project_);
}

void MainWindow::OnChooseOutputFolder() {
  if (Building()) return;
  const std::string text = OutputFolderText();
  SetFieldText(project_.outputFolder, text.substr(0, SjisCutLength(text, kMaxDosPath)));
  std::string folder(FieldText(project_.outputFolder));
  if (!ChooseFolder(this, host_, "出力先フォルダ選択", folder)) return;
  SetFieldText(project_.outputFolder, folder);
  ShowOutputFolder();
}

void MainWindow::OnInitialiseEverything() {
  if (Building()) return;
  if (!InitialiseEverything(project_, *messages_)) return;
  document_->ResetHistory();
  RefreshMainWindow();
}

void MainWindow::OnHelp() {
  // A missing page is reported by the desktop's viewer, not here.
  const std::string page =
      FindInstalledFile(host_.programDirectory.host, "README.HTM").value_or(host_.programDirectory.host + "README.HTM");
  const QString path = QFile::decodeName(page.c_str());
  const QUrl url = QUrl::fromLocalFile(path);
  if (options_.openInBrowser ? options_.openInBrowser(url) : OpenInDesktopBrowser(url)) return;
  if (!helpWindow_) helpWindow_ = new HelpWindow(this, path);
  helpWindow_->show();
  helpWindow_->raise();
  helpWindow_->activateWindow();
}

void MainWindow::OnBuild() {
  // A running build refuses a second one by itself (MakeMenus). The
  // question about the check's findings comes once the build's own checks
  // before the run have passed.
  MakeMenusRequest request;
  request.confirmAfterChecks = [this] {
    CheckOptions buttons;
    buttons.changedButtonsOnly = true;
    return ConfirmBuildAfterCheck(CheckProject(project_, host_, buttons), *messages_);
  };
  request.outputFolderText = OutputFolderText();
  request.wideBoxes = WideBoxesOf(Checks());
  request.debugLog = options_.debugLog;
  request.jpegModulePath = options_.jpegModulePath;
  BuildProgressWindow progress(this, run_);
  WaitCursorHost host(progress);
  MakeMenus(project_, host_, run_, host, *messages_, request);
  RefreshMainWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Both hold the key, so it reaches either one as an ambiguous shortcut,
  // which would only move the focus or open the menu.
  if (event->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::ALT | Qt::Key_H)) {
    OnHelp();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (Building() || !ConfirmLeave(project_, *messages_)) {
    event->ignore();
    return;
  }
  TakeOverOutputFolder(project_, OutputFolderText());
  CaptureAspectChecks(project_, Checks());
  SaveHistory(project_, films_, host_.programDirectory.host);
  WritePreferences(project_, PreferencesFilePath(host_.programDirectory.host));
  RemoveTemporaryFiles(host_.programDirectory.host);
  event->accept();
}

// --- The project menu ------------------------------------------------------

namespace {

QString DialogStart(const Project& project, const HostContext& host) {
  const ProjectDialogStart start = ProjectDialogStartFor(project, host.programDirectory.dos);
  const std::string folder = host.drives.ToHost(start.folder).value_or(host.programDirectory.host);
  QString path = QFile::decodeName(folder.c_str());
  if (!path.endsWith('/')) path += '/';
  return path + Shown(start.fileName);
}

}  // namespace

void MainWindow::OnLoadHistory() {
  // The running build reads the Project: it is not replaced under it.
  if (Building()) return;
  if (LoadHistory(project_, films_, host_.programDirectory.host, *messages_) != kProjectFileOk) return;
  document_->ResetHistory();
  RefreshMainWindow();
  ShowOutputFolder();
}

void MainWindow::OnOpenProject() {
  if (Building()) return;
  const QString start = DialogStart(project_, host_);
  const QString chosen = options_.chooseProjectToOpen
                             ? options_.chooseProjectToOpen(this, start)
                             : QFileDialog::getOpenFileName(this, "プロジェクトを開く", start, kProjectDialogFilter);
  if (chosen.isEmpty()) return;
  OpenProjectFile(chosen);
}

bool MainWindow::OpenProjectFile(const QString& hostPath) {
  if (Building()) return false;
  if (OpenProject(project_, films_, host_.drives, QFile::encodeName(hostPath).toStdString(), *messages_) !=
      kProjectFileOk)
    return false;
  document_->ResetHistory();
  RefreshMainWindow();
  ShowOutputFolder();
  return true;
}

void MainWindow::OnSaveProject() {
  if (Building()) return;
  const std::string text = OutputFolderText();
  SetFieldText(project_.outputFolder, text.substr(0, SjisCutLength(text, kMaxDosPath)));
  CaptureAspectChecks(project_, Checks());
  const QString start = DialogStart(project_, host_);
  const QString chosen = options_.chooseProjectToSave
                             ? options_.chooseProjectToSave(this, start)
                             : QFileDialog::getSaveFileName(this, "プロジェクトを保存", start, kProjectDialogFilter);
  if (chosen.isEmpty()) return;
  SaveProject(project_, films_, host_.drives, QFile::encodeName(chosen).toStdString(), *messages_);
}

void MainWindow::OnVersion() {
  if (Building()) return;
  RunVersionDialog(this);
}

// --- The check ---------------------------------------------------------------

void MainWindow::OnCheck() {
  if (Building()) return;
  RunCheckWindow(
      this, [this] { return CheckFindings(); }, [this](const CheckFinding& f) { OpenFindingPage(f); });
}

std::vector<CheckFinding> MainWindow::CheckFindings() {
  CheckOptions check;
  check.jpegModulePath = options_.jpegModulePath;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<CheckFinding> findings = CheckProject(project_, host_, check);
  QApplication::restoreOverrideCursor();
  return findings;
}

void MainWindow::OpenFindingPage(const CheckFinding& finding) {
  if (Building() || finding.page < 0 || finding.page >= project_.pageCount) return;
  CaptureAspectChecks(project_, Checks());
  const FindingSelection selection = SelectionOfFinding(finding);
  OpenMenuEditor(this, *document_, host_, *messages_, finding.page, selection.kind, selection.index);
  RefreshMainWindow();
}

// --- The disc preview --------------------------------------------------------

namespace {
constexpr const char* kPreviewFolderTitle = "プレビューするフォルダ選択";
}  // namespace

// The disc in the output folder when one is built there, else a folder the
// user chooses.
void MainWindow::OnPreview() {
  if (Building()) return;
  std::string folder = OutputFolderText();
  const std::optional<std::string> built =
      host_.drives.ToHost(EnsureTrailingBackslash(folder) + VideoManagerFileName("IFO"));
  if (!built || !HostFileExists(*built)) {
    messages_->Show("ディスクのプレビュー", MessageIcon::Information,
                    "出力先フォルダにはディスク (VIDEO_TS.IFO) がありません.\n"
                    "プレビューするVIDEO_TSフォルダを選択してください.",
                    MessageButtons::Ok);
    if (!ChooseFolder(this, host_, QString::fromUtf8(kPreviewFolderTitle), folder)) return;
  }
  const std::optional<std::string> host = host_.drives.ToHost(folder);
  if (!host) return;
  OpenDiscPreview(this, QString::fromStdString(*host), *messages_);
}

}  // namespace brambling
