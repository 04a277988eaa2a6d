// The main window: the menus of the title menu and of five title sets at a
// time with their page counts and "16：9" boxes, the output folder, the
// settings, the build and the project menu. Controls carry the object names
// id<N> of their control ids; while a build runs the commands that must not
// interrupt it return at once.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/message_sink.h"
#include "disc/build_run.h"
#include "disc/disc_check.h"
#include "edit/main_window_rules.h"
#include "model/film_list.h"
#include "model/project.h"
#include "platform/host_paths.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

namespace brambling {

class Document;

struct MainWindowOptions {
  // Null: modal message boxes over the window.
  MessageSink* messages = nullptr;
  // 1: the build writes DEBUG.TXT (the marker file found at start-up).
  int debugLog = 0;
  // Full host path of the JPEG module; empty: where the program finds it.
  std::string jpegModulePath;
  // The project-file dialogs: the start (a host path, folder and file name)
  // in, the chosen host path out, empty on cancel. Unset: the desktop's
  // file dialogs with the filter "ﾌﾟﾛｼﾞｪｸﾄ(*.prj)".
  std::function<QString(QWidget* parent, const QString& start)> chooseProjectToOpen;
  std::function<QString(QWidget* parent, const QString& start)> chooseProjectToSave;
  // Opens the help page in the desktop's browser; false when none answers
  // (the program's own help window opens instead). Unset: QDesktopServices.
  std::function<bool(const QUrl& page)> openInBrowser;
};

class MainWindow : public QMainWindow {
 public:
  // Sets up the window as the program starts: the page store cleared,
  // vtsScroll 0, the main window's resets, every count shown and the
  // output folder in its field.
  MainWindow(Project& project, const HostContext& host, MainWindowOptions options = {});
  ~MainWindow() override;

  // Every count, label and check box from the Project.
  void RefreshMainWindow();
  // The six "16：9" boxes as they stand.
  AspectChecks Checks() const;
  // Left edge and top of the frame centred on the screen.
  void CentreOnScreen();
  // Loads the project file at hostPath as "プロジェクトを開く(&L)..." does once
  // a file is chosen (its messages when it cannot be read). False when
  // nothing was loaded.
  bool OpenProjectFile(const QString& hostPath);

  BuildRun& run() { return run_; }
  // The open project's document: the editor's undo and redo live as long
  // as the project stays open.
  Document& document() { return *document_; }
  const MainWindowOptions& options() const { return options_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Alt+H, the mnemonic of both the button and the menu "ﾍﾙﾌﾟ(&H)", acts as
  // the button does: it opens the help.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateMenuBar();
  QPushButton* NewButton(int id, const char* text, std::function<void()> command);
  QPushButton* NewButton(int id, const char* text, void (MainWindow::*command)());
  bool Building() const { return run_.running != 0; }
  std::string OutputFolderText() const;
  void ShowOutputFolder();

  // Commands, named after what the user did.
  void OnOpenMenu(int controlId);
  void OnScrollUp();
  void OnScrollDown();
  void OnDiscardAllMenus();
  void OnMainFeatureSettings();
  void OnEncodingOptions();
  void OnChooseOutputFolder();
  void OnInitialiseEverything();
  void OnHelp();
  void OnBuild();
  void OnLoadHistory();
  void OnOpenProject();
  void OnSaveProject();
  void OnVersion();
  void OnCheck();
  void OnPreview();

  // The check of `brambling check` on the Project as it stands.
  std::vector<CheckFinding> CheckFindings();
  // The editor on a finding's menu and page.
  void OpenFindingPage(const CheckFinding& finding);

  Project& project_;
  const HostContext& host_;
  MainWindowOptions options_;
  std::unique_ptr<MessageSink> ownMessages_;
  MessageSink* messages_;
  BuildRun run_;
  std::unique_ptr<Document> document_;
  // The films of the open project (its sidecar); "全初期化(&A)" keeps them.
  FilmList films_;

  QLabel* titlePageCount_ = nullptr;
  QLabel* firstPlay_ = nullptr;
  QCheckBox* titleWide_ = nullptr;
  std::array<QLabel*, kVtsRows> vtsNumbers_{};
  std::array<std::array<QLabel*, kMenuKinds>, kVtsRows> pageCounts_{};
  std::array<QCheckBox*, kVtsRows> rowWide_{};
  QLineEdit* outputFolder_ = nullptr;
  QPointer<QDialog> helpWindow_;
};

}  // namespace brambling
