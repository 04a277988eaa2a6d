// The main window as a user drives it: what a first start shows, the
// scrolling rows, the "16：9" boxes taken over only by a capturing step,
// a menu's first page made on request, the commands a running build
// ignores, the project menu, leaving, a build whose disc is byte for
// byte the disc of `brambling build`, and the check ("点検...") with the
// question the build asks first.
#include "ui/app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>

#include "base/sjis.h"
#include "disc/disc_check.h"
#include "model/example_project.h"
#include "model/page_store.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "platform/host_paths.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"
#include "ui/editor/menu_editor_window.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::RecordedMessage;
using test::TempFolder;

// Records every message; questions take the next scripted answer (Yes when
// none is left).
class ScriptedSink : public MessageSink {
 public:
  MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                     MessageButtons buttons) override {
    messages.push_back({title, icon, text, buttons});
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answers.empty()) return MessageAnswer::Yes;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : messages) texts.push_back(m.text);
    return texts;
  }
  std::deque<MessageAnswer> answers;
  std::vector<RecordedMessage> messages;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : host_(*HostContext::Create(home_.path())), project_(NewZeroedProject()) {
    test::TestApplication();
    ApplyStartupDefaults(*project_, host_.programDirectory.dos.c_str());
    options_.messages = &sink_;
    options_.jpegModulePath = BRAMBLING_BL_EXT;
  }

  MainWindow& Window() {
    if (!window_) window_ = std::make_unique<MainWindow>(*project_, host_, options_);
    return *window_;
  }
  QString Text(int id) { return Find<QLabel>(&Window(), Name(id))->text(); }
  QCheckBox* Box(int id) { return Find<QCheckBox>(&Window(), Name(id)); }
  void Click(int id) { QTest::mouseClick(Find<QPushButton>(&Window(), Name(id)), Qt::LeftButton); }
  void Trigger(int id) { Find<QAction>(&Window(), Name(id))->trigger(); }
  QStringList Rows() {
    QStringList rows;
    for (int r = 0; r < 5; ++r) rows << Text(1500 + r);
    return rows;
  }
  static QByteArray Name(int id) { return QByteArray("id") + QByteArray::number(id); }
  // Clicks a menu's "編集" and closes the editor it opens with "戻る(&R)".
  void OpenMenu(int id) {
    test::WhenModalOpens([this](QWidget* editor) {
      editors_ << editor->windowTitle();
      QTest::mouseClick(Find<QPushButton>(editor, "returnButton"), Qt::LeftButton);
    });
    Click(id);
  }

  TempFolder home_;
  HostContext host_;
  std::unique_ptr<Project> project_;
  ScriptedSink sink_;
  MainWindowOptions options_;
  std::unique_ptr<MainWindow> window_;
  QStringList editors_;  // the titles of the editors opened
};

TEST_F(MainWindowTest, FirstStartShowsFiveEmptyRowsAndTheOutputFolderAtTheDriveRoot) {
  EXPECT_EQ(Window().windowTitle(), "Brambling Ver 1.40  (Fernwayｼﾘｰｽﾞ)");
  EXPECT_EQ(Rows(), (QStringList{"VTS01", "VTS02", "VTS03", "VTS04", "VTS05"}));
  EXPECT_EQ(Text(1001), "0");
  EXPECT_EQ(Text(1002), "◆ First Play： なし");
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Text(2000 + 10 * r + k), "0") << r << k;
  for (int id : {155, 149, 150, 151, 152, 153}) EXPECT_FALSE(Box(id)->isChecked()) << id;
  // The program directory is on Z: ("/"), so its drive's root is Z:\.
  ASSERT_EQ(host_.programDirectory.dos.substr(0, 3), "Z:\\");
  EXPECT_EQ(Find<QLineEdit>(&Window(), "id114")->text(), "Z:\\VIDEO_TS\\");
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(MainWindowTest, EveryButtonAndMenuEntryCarriesItsIdAndText) {
  const std::pair<int, const char*> buttons[] = {
      {154, "編集"},           {124, "編集"},          {148, "編集"},          {122, "↑"},       {123, "↓"},
      {113, "全ﾒﾆｭｰ破棄(&C)"}, {159, "本編の設定..."}, {157, "ｵﾌﾟｼｮﾝ設定..."}, {115, "参照..."}, {160, "全初期化(&A)"},
      {121, "ﾍﾙﾌﾟ(&H)"},       {112, "ﾒﾆｭｰ作成(&G)"},  {2, "終了(&X)"}};
  for (const auto& [id, text] : buttons) EXPECT_EQ(Find<QPushButton>(&Window(), Name(id))->text(), text) << id;
  const std::pair<int, const char*> entries[] = {{1050, "終了(&X)"},
                                                 {103, "前回の編集内容を読み込む(&C)"},
                                                 {101, "プロジェクトを開く(&L)..."},
                                                 {102, "プロジェクトを保存(&S)..."},
                                                 {1910, "ﾍﾙﾌﾟ(&H)"},
                                                 {1920, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}};
  for (const auto& [id, text] : entries) EXPECT_EQ(Find<QAction>(&Window(), Name(id))->text(), text) << id;
  EXPECT_EQ(Find<QAction>(&Window(), "checkCommand")->text(), "点検...");
}

TEST_F(MainWindowTest, ScrollingStepsByFiveAndStopsAtTheLastRows) {
  for (int i = 0; i < 19; ++i) Click(123);
  EXPECT_EQ(Rows(), (QStringList{"VTS95", "VTS96", "VTS97", "VTS98", "VTS99"}));
  Click(122);
  EXPECT_EQ(Rows(), (QStringList{"VTS91", "VTS92", "VTS93", "VTS94", "VTS95"}));
  for (int i = 0; i < 20; ++i) Click(122);
  EXPECT_EQ(Rows(), (QStringList{"VTS01", "VTS02", "VTS03", "VTS04", "VTS05"}));
}

TEST_F(MainWindowTest, FifthRowBoxIsStoredOnlyByACapturingStep) {
  project_->menuAspect[6] = Aspect16x9;
  Box(153)->setChecked(true);
  Click(123);  // scrolling does not capture: back at the top the box is off again
  Click(122);
  EXPECT_FALSE(Box(153)->isChecked());
  EXPECT_EQ(project_->menuAspect[5], Aspect4x3);

  sink_.answers = {MessageAnswer::No, MessageAnswer::No};
  Box(153)->setChecked(true);
  Click(154);  // opening a menu captures, even when its new page is declined
  EXPECT_EQ(project_->menuAspect[5], Aspect16x9);
  Box(153)->setChecked(false);
  Click(VtsMenuButtonId(0, KindAudio));
  EXPECT_EQ(project_->menuAspect[5], Aspect4x3);
  EXPECT_EQ(project_->menuAspect[6], Aspect16x9) << "the next title set is not a row";
  EXPECT_EQ(project_->pageCount, 0);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"新規にページを作成しますか？", "新規にページを作成しますか？"}));
}

TEST_F(MainWindowTest, OpeningAMenuWithoutPagesMakesItsFirstPageOnYes) {
  Click(123);                                 // rows VTS06..VTS10
  OpenMenu(VtsMenuButtonId(2, KindChapter));  // VTS08's chapter menu
  ASSERT_EQ(project_->pageCount, 1);
  EXPECT_EQ(project_->pages[0].domain, TitleSet);
  EXPECT_EQ(project_->pages[0].vtsIndex, 7);
  EXPECT_EQ(project_->pages[0].kind, KindChapter);
  EXPECT_EQ(Text(2021), "1");
  OpenMenu(VtsMenuButtonId(2, KindChapter));  // it has a page now: no question
  EXPECT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(editors_, QStringList(2, "チャプターメニューの編集   VTS 08   Page 1"));

  for (int p = 1; p < kMaxPages; ++p) project_->pages[p] = project_->pages[0];
  project_->pageCount = kMaxPages;
  Click(kTitleMenuButtonId);
  EXPECT_EQ(sink_.Texts().back(), kPageLimitMessage);
  EXPECT_EQ(project_->pageCount, kMaxPages);
}

TEST_F(MainWindowTest, CommandsDoNothingWhileABuildRuns) {
  Window().show();
  // A dialog opened by mistake would wait for input: close it and fail.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "opened " << modal->objectName().toStdString();
      modal->close();
    }
  });
  watchdog.start(50);
  Box(149)->setChecked(true);
  Window().run().running = 1;
  for (int id : {154, 124, 131, 148, 122, 123, 113, 159, 157, 115, 160, 2}) Click(id);
  for (int id : {1050, 101, 102, 103, 1920}) Trigger(id);
  Find<QAction>(&Window(), "checkCommand")->trigger();
  Window().close();
  EXPECT_TRUE(Window().isVisible());
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(project_->vtsScroll, 0);
  EXPECT_EQ(project_->menuAspect[1], Aspect4x3);
  Window().run().running = 0;
}

TEST_F(MainWindowTest, MnemonicsReachTheirCommands) {
  Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  Find<QLineEdit>(&Window(), "id114")->setText("VIDEO_TS");
  sink_.answers = {MessageAnswer::No, MessageAnswer::No};
  // A mnemonic clicks its button a moment later, as a mouse click would.
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_C, kDiscardAllQuestion},
      {Qt::Key_A, kInitialiseQuestion},
      {Qt::Key_G,
       "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.\n（C: はホームフォルダ, Z: は / を指します. / "
       "や ~/ で始まるパスもそのまま使えます.）"}};
  for (const auto& [key, text] : keys) {
    const std::size_t before = sink_.messages.size();
    QTest::keyClick(Window().windowHandle(), key, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink_.messages.size() > before; })) << text;
    EXPECT_EQ(sink_.messages.back().text, text);
  }
  QTest::keyClick(Window().windowHandle(), Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Window().isVisible(); }));
}

TEST_F(MainWindowTest, OutputFolderChooserStartsAtTheFieldAndFillsIt) {
  fs::create_directories(home_ / "disc");
  const QString folder = QString::fromStdString(*host_.drives.ToDos(home_ / "disc") + "\\");
  Find<QLineEdit>(&Window(), "id114")->setText(folder);
  Window().show();
  QString title;
  test::WhenModalOpens([&](QWidget* chooser) {
    title = chooser->windowTitle();
    QTest::mouseClick(Find<QPushButton>(chooser, "id1"), Qt::LeftButton);
  });
  Click(115);
  EXPECT_EQ(title, "出力先フォルダ選択");
  EXPECT_EQ(Find<QLineEdit>(&Window(), "id114")->text(), folder);
  EXPECT_EQ(QString::fromStdString(std::string(FieldText(project_->outputFolder))), folder);
}

TEST_F(MainWindowTest, VersionDialogShowsTheCaptionAndEscClosesIt) {
  Window().show();
  QString opened, name, version;
  test::WhenModalOpens([&](QWidget* dialog) {
    opened = dialog->objectName();
    name = Find<QLabel>(dialog, "programName")->text();
    version = Find<QLabel>(dialog, "programVersion")->text();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  Trigger(1920);  // returns once the dialog has closed
  EXPECT_EQ(opened, "versionDialog");
  EXPECT_EQ(name, "Brambling Ver 1.40  (Fernwayｼﾘｰｽﾞ)");
  // The same version as `brambling --version` and the package.
  EXPECT_EQ(version, "バージョン " BRAMBLING_VERSION);
  EXPECT_TRUE(version.startsWith("バージョン 1.40."));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, DiscardAndInitialiseEmptyThePageListAfterTheirQuestion) {
  OpenMenu(kTitleMenuButtonId);
  project_->mainFeatureLength = 40;
  sink_.answers = {MessageAnswer::No};
  Click(113);
  EXPECT_EQ(project_->pageCount, 1);
  Click(113);
  EXPECT_EQ(project_->pageCount, 0);
  EXPECT_EQ(Text(1001), "0");
  EXPECT_EQ(project_->mainFeatureLength, 40);

  OpenMenu(kTitleMenuButtonId);
  const std::string folder(FieldText(project_->outputFolder));
  Click(160);
  EXPECT_EQ(project_->pageCount, 0);
  EXPECT_EQ(project_->mainFeatureLength, 10);
  EXPECT_EQ(FieldText(project_->outputFolder), folder);
  EXPECT_EQ(project_->fontCount, kBuiltInFonts);
}

TEST_F(MainWindowTest, LeavingWithoutPagesAsksNothingAndKeepsTheHistory) {
  const std::string history = home_ / "history.prj";
  test::WriteFile(history, "old");
  test::WriteFile(home_ / "TMP_FILE.lst", "list");
  Window().show();
  Find<QLineEdit>(&Window(), "id114")->setText("Z:\\OUT");
  Click(2);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(test::ReadText(history), "old");
  EXPECT_EQ(fs::file_size(PreferencesFilePath(home_.slash())), kPreferencesFileSize);
  EXPECT_FALSE(fs::exists(home_ / "TMP_FILE.lst"));
  EXPECT_EQ(FieldText(project_->workOutputFolder), "Z:\\OUT\\");
}

TEST_F(MainWindowTest, LeavingWithPagesAsksAndWritesTheHistoryOnYes) {
  const std::string history = home_ / "history.prj";
  Window().show();
  OpenMenu(kTitleMenuButtonId);
  Box(155)->setChecked(true);
  sink_.answers = {MessageAnswer::No};
  Click(2);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_FALSE(fs::exists(history));
  Trigger(1050);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(sink_.Texts(),
            (std::vector<std::string>{"新規にページを作成しますか？", "終了しますか？", "終了しますか？"}));
  auto stored = NewZeroedProject();
  ASSERT_EQ(ReadProjectFile(*stored, history, sink_), kProjectFileOk);
  EXPECT_EQ(stored->pageCount, 1);
  EXPECT_EQ(stored->menuAspect[0], Aspect16x9);
}

TEST_F(MainWindowTest, ProjectMenuSavesTheWindowsFieldsAndOpenRefreshesIt) {
  const std::string file = home_ / "disc.prj";
  QString saveStart;
  options_.chooseProjectToSave = [&](QWidget*, const QString& start) {
    saveStart = start;
    return QString::fromStdString(file);
  };
  options_.chooseProjectToOpen = [&](QWidget*, const QString&) { return QString::fromStdString(file); };
  OpenMenu(VtsMenuButtonId(1, KindRoot));
  Box(150)->setChecked(true);
  Find<QLineEdit>(&Window(), "id114")->setText("Z:\\DISC");
  Trigger(102);
  EXPECT_EQ(saveStart.toStdString(), home_.slash() + "*.prj");
  EXPECT_EQ(sink_.Texts().back(), "プロジェクトを保存しました.");

  Click(113);
  Find<QLineEdit>(&Window(), "id114")->setText("Z:\\ELSE");
  Trigger(101);
  EXPECT_EQ(Text(2010), "1");
  EXPECT_TRUE(Box(150)->isChecked());
  EXPECT_EQ(Find<QLineEdit>(&Window(), "id114")->text(), "Z:\\DISC");
}

TEST_F(MainWindowTest, FilmsComeWithTheProjectStayThroughInitialiseAndGoWithEverySave) {
  const std::string file = home_ / "films.prj";
  auto stored = NewZeroedProject();
  ApplyStartupDefaults(*stored, host_.programDirectory.dos.c_str());
  InsertPage(*stored, 0, TitleMenu, 0, KindRoot);
  FilmList films;
  films.byTitleSet[2] = Film{home_ / "holiday.mp4", {0, 90000 * 60}, FilmAspect::Wide16x9, 90000 * 120};
  ASSERT_EQ(WriteProjectFile(*stored, films, file), kProjectFileOk);
  const std::string saved = home_ / "again.prj";
  options_.chooseProjectToOpen = [&](QWidget*, const QString&) { return QString::fromStdString(file); };
  options_.chooseProjectToSave = [&](QWidget*, const QString&) { return QString::fromStdString(saved); };
  Window().show();
  Trigger(101);
  sink_.answers = {MessageAnswer::Yes};
  Click(160);  // "全初期化(&A)"
  OpenMenu(kTitleMenuButtonId);
  Trigger(102);
  FilmList read;
  std::string error;
  ASSERT_EQ(ReadFilmSidecar(saved, read, error), FilmSidecarRead::Read) << error;
  EXPECT_EQ(read, films);
  // Leaving with pages writes the history with its films.
  sink_.answers = {MessageAnswer::Yes};
  Click(2);
  ASSERT_EQ(ReadFilmSidecar(home_ / "history.prj", read, error), FilmSidecarRead::Read) << error;
  EXPECT_EQ(read, films);
}

// The same project built from the main window and by the command line.
TEST_F(MainWindowTest, BuildFromTheWindowWritesTheDiscOfTheCommandLine) {
  const std::string project = home_ / "example.prj";
  auto run = [&](const std::string& arguments) {
    return test::RunCommand(test::ShellQuote(BRAMBLING_EXE) + " " + arguments + " --home " +
                            test::ShellQuote(home_.path()));
  };
  ASSERT_EQ(run("make-example " + test::ShellQuote(project)).exitCode, 0);
  ASSERT_EQ(
      run("build " + test::ShellQuote(project) + " --output " + test::ShellQuote(home_ / "cli") + " --yes").exitCode,
      0);

  options_.chooseProjectToOpen = [&](QWidget*, const QString&) { return QString::fromStdString(project); };
  Window().show();
  Trigger(101);
  Find<QLineEdit>(&Window(), "id114")->setText(QString::fromStdString(*host_.drives.ToDos(home_ / "gui")));
  Click(112);
  ASSERT_FALSE(sink_.messages.empty());
  EXPECT_EQ(sink_.Texts().back(), "正常終了しました.");
  EXPECT_EQ(Window().run().running, 0);

  int files = 0;
  for (const auto& entry : fs::directory_iterator(home_ / "cli")) {
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(fs::exists(home_ / "gui/" + name)) << name;
    EXPECT_TRUE(test::ReadText(entry.path().string()) == test::ReadText(home_ / "gui/" + name)) << name;
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(std::distance(fs::directory_iterator(home_ / "gui"), fs::directory_iterator())));
  EXPECT_GE(files, 11);

  // The disc just built opens in the preview, at its First Play still.
  Find<QAction>(&Window(), "previewCommand")->trigger();
  QWidget* preview = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "discPreviewWindow") preview = widget;
  ASSERT_NE(preview, nullptr) << sink_.Texts().back();
  EXPECT_TRUE(preview->isVisible());
  preview->close();
}

TEST_F(MainWindowTest, ThePreviewWithoutADiscSaysWhyItAsksForAFolderBeforeTheChooser) {
  Window().show();
  fs::create_directories(home_ / "empty");
  Find<QLineEdit>(&Window(), "id114")->setText(QString::fromStdString(*host_.drives.ToDos(home_ / "empty")));
  const std::size_t before = sink_.messages.size();
  std::size_t saidWhenTheChooserOpened = 0;
  QString chooserTitle;
  test::WhenModalOpens([&](QWidget* chooser) {
    saidWhenTheChooserOpened = sink_.messages.size();
    chooserTitle = chooser->windowTitle();
    chooser->close();
  });
  Find<QAction>(&Window(), "previewCommand")->trigger();
  ASSERT_EQ(sink_.messages.size(), before + 1);
  EXPECT_EQ(saidWhenTheChooserOpened, before + 1);
  EXPECT_EQ(chooserTitle, "プレビューするフォルダ選択");
  EXPECT_EQ(sink_.messages.back().title, "ディスクのプレビュー");
  EXPECT_EQ(sink_.messages.back().icon, MessageIcon::Information);
  EXPECT_EQ(sink_.messages.back().text,
            "出力先フォルダにはディスク (VIDEO_TS.IFO) がありません.\n"
            "プレビューするVIDEO_TSフォルダを選択してください.");
}

// --- The check ---------------------------------------------------------------

// After the window has cleared the page store: a title menu page (menu
// buttons: title set 1's root menu, title 1) and title set 1's root page
// (the title menu, its title); a one-second plain main feature.
// Their link buttons lead to the other page (a new page's "previous/next
// page" links lead, on a menu of one page, to the page itself).
void MakeCleanProject(Project& project) {
  const int top = test::AppendPage(project, TitleMenu, 0, KindRoot, {{RootMenu, 0}, {PlayTitle, 0}});
  const int root = test::AppendPage(project, TitleSet, 0, KindRoot, {{TitleMenuOrVmgmPgc, 0}, {PlayVtsTitle, 0}});
  for (int link = 0; link < 2; ++link) {
    project.slotCommand[FirstSlotOf(project, top) + kLinkSlotBase + link] = SlotCommand{};
    project.slotCommand[FirstSlotOf(project, top) + kLinkSlotBase + link].category = RootMenu;
    project.slotCommand[FirstSlotOf(project, root) + kLinkSlotBase + link] = SlotCommand{};
    project.slotCommand[FirstSlotOf(project, root) + kLinkSlotBase + link].category = TitleMenuOrVmgmPgc;
  }
  project.mainFeatureLength = 2;
  project.chapterInterval = 1;
  project.mainFeatureSource = 0x203040;
}

// Title menu button 2 plays title 5, which the disc lacks.
void AimAtAMissingTitle(Project& project) { project.slotCommand[MenuButtonSlot(project, 0, 1)].parameter1 = 4; }

class MainWindowCheckTest : public MainWindowTest {
 protected:
  MainWindowCheckTest() {
    Window().show();
    MakeCleanProject(*project_);
    Window().RefreshMainWindow();
  }
  // The findings window's rows (page, item, text) and status line.
  struct Shown {
    QString title, status;
    std::vector<QStringList> rows;
  };
  Shown RunCheck() {
    Shown shown;
    test::WhenModalOpens([&](QWidget* window) {
      shown.title = window->windowTitle();
      shown.status = Find<QLabel>(window, "checkStatus")->text();
      auto* list = Find<QTreeWidget>(window, "findingList");
      for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        shown.rows.push_back({row->text(0), row->text(1), row->text(2)});
      }
      QTest::keyClick(window, Qt::Key_Escape);
    });
    Find<QAction>(&Window(), "checkCommand")->trigger();
    return shown;
  }
  void SetOutputFolder(const char* name) {
    Find<QLineEdit>(&Window(), "id114")->setText(QString::fromStdString(*host_.drives.ToDos(home_ / name)));
  }
  bool Built(const char* name) { return fs::exists(fs::path(home_ / name) / "VIDEO_TS.IFO"); }
};

TEST_F(MainWindowCheckTest, CheckListsTheFindingsOfTheCommandLineCheck) {
  Shown clean = RunCheck();
  EXPECT_EQ(clean.title, "点検結果");
  EXPECT_EQ(clean.status, "問題は見つかりませんでした.");
  EXPECT_TRUE(clean.rows.empty());

  AimAtAMissingTitle(*project_);
  const Shown missing = RunCheck();
  EXPECT_EQ(missing.status, "1 件の指摘があります.");
  const std::vector<QStringList> rows = {
      {"ページ 1（タイトルメニュー 1/1）", "メニューボタン 2",
       "飛び先（タイトル 5）はディスクにありません. ボタンはこのページに留まります."}};
  EXPECT_EQ(missing.rows, rows);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowCheckTest, EnterOnAFindingOpensItsPageInTheEditor) {
  // A second title menu page that the first page's "next page" no longer reaches.
  ASSERT_EQ(InsertPage(*project_, 1, TitleMenu, 0, KindRoot), kInsertDone);
  SlotCommand& next = project_->slotCommand[FirstSlotOf(*project_, 0) + kLinkSlotBase + 1];
  next = SlotCommand{};
  next.category = ButtonDisabled;
  // The new page's " 次ﾍﾟｰｼﾞ" would link to itself: a finding of its own.
  SlotCommand& own = project_->slotCommand[FirstSlotOf(*project_, 1) + kLinkSlotBase + 1];
  own = SlotCommand{};
  own.category = ButtonDisabled;
  QString row, editor;
  test::WhenModalOpens([&](QWidget* window) {
    auto* list = Find<QTreeWidget>(window, "findingList");
    if (list->topLevelItemCount() == 1) {
      row = list->topLevelItem(0)->text(0);
      test::WhenModalOpens([&](QWidget* opened) {
        editor = opened->windowTitle();
        QTest::mouseClick(Find<QPushButton>(opened, "returnButton"), Qt::LeftButton);
      });
      list->setFocus();
      list->setCurrentItem(list->topLevelItem(0));
      QTest::keyClick(list, Qt::Key_Return);  // returns when the editor has closed
    }
    QTest::keyClick(window, Qt::Key_Escape);
  });
  Find<QAction>(&Window(), "checkCommand")->trigger();
  EXPECT_EQ(row, "ページ 2（タイトルメニュー 2/2）");
  EXPECT_EQ(editor, "タイトルメニューの編集   Page 2");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowCheckTest, ADoubleClickOnAFindingSelectsItsItemInTheEditor) {
  AimAtAMissingTitle(*project_);
  std::optional<ClientBox> selected;
  int kind = -1, index = -1;
  test::WhenModalOpens([&](QWidget* window) {
    auto* list = Find<QTreeWidget>(window, "findingList");
    test::WhenModalOpens([&](QWidget* opened) {
      auto* editor = dynamic_cast<MenuEditorWindow*>(opened);
      if (editor) {
        selected = editor->editor().SelectionBox();
        kind = static_cast<int>(editor->editor().selectedKind());
        index = editor->editor().selected();
      }
      QTest::mouseClick(Find<QPushButton>(opened, "returnButton"), Qt::LeftButton);
    });
    const QRect box = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::keyClick(window, Qt::Key_Escape);
  });
  Find<QAction>(&Window(), "checkCommand")->trigger();
  EXPECT_EQ(kind, static_cast<int>(ItemKind::MenuButton));
  EXPECT_EQ(index, 1);  // "メニューボタン 2"
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(*selected, MenuButtonBox(project_->pages[0], 1));
}

TEST_F(MainWindowCheckTest, BuildAsksFirstWhenAButtonWillNotDoWhatItsCommandSays) {
  AimAtAMissingTitle(*project_);
  SetOutputFolder("out");
  sink_.answers = {MessageAnswer::No};
  Click(112);
  ASSERT_EQ(sink_.messages.size(), 1u);
  const RecordedMessage question = sink_.messages[0];
  EXPECT_EQ(question.title, "確認");
  EXPECT_EQ(question.buttons, MessageButtons::YesNo);
  EXPECT_NE(question.text.find("ページ 1（タイトルメニュー 1/1）：メニューボタン 2：飛び先（タイトル 5）"),
            std::string::npos)
      << question.text;
  EXPECT_TRUE(question.text.ends_with("続行しますか？")) << question.text;
  EXPECT_TRUE(fs::exists(home_ / "out")) << "the output folder's checks came first";
  EXPECT_FALSE(Built("out")) << "the build did not start";

  sink_.answers = {MessageAnswer::Yes};
  Click(112);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{question.text, question.text, "正常終了しました."}));
  EXPECT_TRUE(Built("out"));
}

// The output folder's checks come first, with their messages; the question
// only once they have passed.
TEST_F(MainWindowCheckTest, AWrongOutputFolderIsSaidBeforeTheQuestion) {
  AimAtAMissingTitle(*project_);
  Find<QLineEdit>(&Window(), "id114")->setText("VIDEO_TS");
  Click(112);
  ASSERT_EQ(sink_.messages.size(), 1u) << "no question";
  EXPECT_TRUE(sink_.messages[0].text.starts_with("出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください."))
      << sink_.messages[0].text;
}

// The bundled example has no finding that changes a button: it builds
// without a question.
TEST_F(MainWindowCheckTest, TheExampleBuildsWithoutAQuestion) {
  ASSERT_EQ(MakeExampleProject(*project_), 0);
  const std::string picture = home_ / "background.bmp";
  ASSERT_TRUE(WriteExampleBackground(picture));
  UseExampleBackground(*project_, *host_.drives.ToDos(picture));
  Window().RefreshMainWindow();
  SetOutputFolder("example");
  Click(112);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"正常終了しました."}));
  EXPECT_TRUE(Built("example"));
}

TEST_F(MainWindowCheckTest, FindingsThatChangeNoButtonAskNothing) {
  SetFieldText(project_->slotText[MenuButtonSlot(*project_, 0, 0)], "A//B//C");  // taller than its box
  CheckOptions check;
  check.jpegModulePath = BRAMBLING_BL_EXT;
  const std::vector<CheckFinding> findings = CheckProject(*project_, host_, check);
  ASSERT_EQ(findings.size(), 1u);
  ASSERT_EQ(findings[0].kind, FindingKind::TextDoesNotFit);
  SetOutputFolder("out");
  Click(112);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"正常終了しました."}));
  EXPECT_TRUE(Built("out"));
}

}  // namespace
}  // namespace brambling
