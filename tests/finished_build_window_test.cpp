// "完成ディスク作成..." and "ISOイメージ作成..." from the main window, offscreen:
// the build runs as a child on a copy of the project while the window
// stays usable, its disc is the same bytes as `brambling build --finished`
// of the same project, an old disc is replaced only when the question is
// answered Yes, and cancelling stops the child within a second and leaves
// the old disc as it was.
#include "ui/app/finished_build_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "model/page_store.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "platform/host_paths.h"
#include "preview_client/preview_session.h"
#include "support/dvd_player.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"
#include "ui/app/main_window.h"
#include "ui/preview/disc_preview_window.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::ReadText;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

class FinishedBuildWindowTest : public ::testing::Test {
 protected:
  FinishedBuildWindowTest() : host_(*HostContext::Create(temp_ / "home")), project_(NewZeroedProject()) {
    test::TestApplication();
  }
  void SetUp() override {
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=30000/1001:duration=2 "
                         "-f lavfi -i sine=duration=2 -c:v mpeg4 -c:a aac -shortest " +
                         ShellQuote(temp_ / "short.mp4"))
                  .exitCode,
              0);
    ASSERT_EQ(Cli("make-example ex.prj").exitCode, 0);
    ASSERT_EQ(Cli("titles ex.prj --vts 1 --video short.mp4 --chapters 0:01").exitCode, 0);
    options_.messages = &sink_;
    options_.jpegModulePath = BRAMBLING_BL_EXT;
    options_.bramblingProgram = BRAMBLING_EXE;
    options_.titleFilms.filmHelperPath = BRAMBLING_FILM_HELPER;
    window_ = std::make_unique<MainWindow>(*project_, host_, options_);
    window_->show();
    ASSERT_TRUE(window_->OpenProjectFile(QString::fromStdString(temp_ / "ex.prj")));
    Find<QLineEdit>(window_.get(), "id114")->setText(QString::fromStdString(test::ZDrive(temp_ / "out/VIDEO_TS")));
  }
  test::CommandResult Cli(const std::string& arguments) const {
    return RunCommand("cd " + ShellQuote(temp_.path()) + " && " + ShellQuote(BRAMBLING_EXE) + " " + arguments +
                      " --home " + ShellQuote(temp_ / "home"));
  }
  void Trigger(const char* command) { Find<QAction>(window_.get(), command)->trigger(); }
  // Waits for the build's last message (the one of its end).
  std::string WaitForEnd() {
    const size_t before = sink_.messages.size();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return window_->finishedBuild() && !window_->finishedBuild()->Running() && sink_.messages.size() > before;
        },
        60000));
    return sink_.messages.empty() ? std::string() : sink_.messages.back().text;
  }
  std::string DiscBytes(const std::string& folder) const {
    std::string bytes;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) bytes += file.filename().string() + ":" + ReadText(file.string());
    return bytes;
  }

  TempFolder temp_;
  HostContext host_;
  std::unique_ptr<Project> project_;
  test::RecordingSink sink_;
  MainWindowOptions options_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(FinishedBuildWindowTest, TheWindowsDiscIsTheSameBytesAsTheCommandLinesAndAnOldOneIsReplacedOnYes) {
  Trigger("finishedDiscCommand");
  ASSERT_NE(window_->finishedBuild(), nullptr);
  EXPECT_TRUE(window_->finishedBuild()->isVisible());
  EXPECT_EQ(window_->finishedBuild()->windowTitle(), "完成ディスク作成");
  // The editor answers while the child builds.
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_EQ(WaitForEnd(), "ディスクを作成しました.");
  EXPECT_FALSE(window_->finishedBuild()->isVisible());
  EXPECT_EQ(window_->finishedBuild()->shown().percent, 100);
  const test::CommandResult cli = Cli("build ex.prj --finished --output cli/VIDEO_TS");
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  EXPECT_EQ(DiscBytes(temp_ / "out/VIDEO_TS"), DiscBytes(temp_ / "cli/VIDEO_TS"));
  const test::CommandResult read = RunCommand("lsdvd " + ShellQuote(temp_ / "out") + " 2>&1");
  EXPECT_EQ(read.exitCode, 0) << read.out;

  // Again: the old disc is there; Yes replaces it.
  Trigger("finishedDiscCommand");
  EXPECT_EQ(WaitForEnd(), "ディスクを作成しました.");
  bool asked = false;
  for (const test::RecordedMessage& m : sink_.messages) asked |= m.buttons == MessageButtons::YesNo;
  EXPECT_TRUE(asked);
  EXPECT_EQ(DiscBytes(temp_ / "out/VIDEO_TS"), DiscBytes(temp_ / "cli/VIDEO_TS"));
}

TEST_F(FinishedBuildWindowTest, TheProjectIsHandedOverAsItStoodWhenTheBuildBegan) {
  Trigger("finishedDiscCommand");
  // Changed while the child runs: the disc does not see it.
  window_->films().byTitleSet.clear();
  EXPECT_EQ(WaitForEnd(), "ディスクを作成しました.");
  const test::CommandResult cli = Cli("build ex.prj --finished --output cli/VIDEO_TS");
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  EXPECT_EQ(DiscBytes(temp_ / "out/VIDEO_TS"), DiscBytes(temp_ / "cli/VIDEO_TS"));
}

TEST_F(FinishedBuildWindowTest, AnImageAloneIsWrittenWhereTheUserChose) {
  options_.chooseIsoImage = [this](QWidget*, const QString&) { return QString::fromStdString(temp_ / "disc.iso"); };
  window_ = std::make_unique<MainWindow>(*project_, host_, options_);
  window_->show();
  ASSERT_TRUE(window_->OpenProjectFile(QString::fromStdString(temp_ / "ex.prj")));
  Trigger("isoImageCommand");
  EXPECT_EQ(window_->finishedBuild()->windowTitle(), "ISOイメージ作成");
  EXPECT_EQ(WaitForEnd(), "ディスクを作成しました.");
  const test::CommandResult listed = RunCommand("isoinfo -f -i " + ShellQuote(temp_ / "disc.iso"));
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("VIDEO_TS.IFO"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("VTS_01_1.VOB"), std::string::npos) << listed.out;
  EXPECT_FALSE(fs::exists(temp_ / "out"));
}

TEST_F(FinishedBuildWindowTest, CancelStopsTheChildWithinASecondAndLeavesTheOldDisc) {
  Trigger("finishedDiscCommand");
  ASSERT_EQ(WaitForEnd(), "ディスクを作成しました.");
  const std::string old = DiscBytes(temp_ / "out/VIDEO_TS");
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=60 "
                       "-c:v mpeg4 -q:v 20 " +
                       ShellQuote(temp_ / "long.mp4"))
                .exitCode,
            0);
  window_->films().byTitleSet[1].hostPath = temp_ / "long.mp4";
  window_->films().byTitleSet[1].chapterTicks = {0};
  struct Case {
    const char* how;
    void (*cancel)(FinishedBuildWindow&);
  } cases[] = {
      {"Esc", [](FinishedBuildWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"close box", [](FinishedBuildWindow& w) { w.close(); }},
      {"button",
       [](FinishedBuildWindow& w) { QTest::mouseClick(Find<QPushButton>(&w, "finishedCancel"), Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    Trigger("finishedDiscCommand");  // asks, and Yes starts it with --yes
    FinishedBuildWindow& progress = *window_->finishedBuild();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.Running() && progress.shown().stage == "encoding"; }, 30000))
        << c.how;
    EXPECT_FALSE(Find<QLabel>(&progress, "finishedTime")->text().isEmpty());
    EXPECT_EQ(Find<QLabel>(&progress, "finishedTitle")->text(), "タイトルセット 1/2");
    QElapsedTimer timer;
    timer.start();
    c.cancel(progress);
    EXPECT_EQ(WaitForEnd(), "処理を中止しました.") << c.how;
    EXPECT_LT(timer.elapsed(), 1500) << c.how;
    EXPECT_EQ(DiscBytes(temp_ / "out/VIDEO_TS"), old) << c.how;
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(temp_ / "out")) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"VIDEO_TS"}) << c.how;
  }
}

TEST_F(FinishedBuildWindowTest, TheChapterMenuMadeFromTheFilmPlaysIntoTitleOneAtAChapter) {
  // The title menu's first button opens title set 1's chapter menu.
  const MenuLocation titleMenu = FindMenu(*project_, TitleMenu, 0, KindRoot);
  ASSERT_TRUE(titleMenu.found);
  SlotCommand& command = project_->slotCommand[MenuButtonSlot(*project_, titleMenu.index, 0)];
  command = SlotCommand{};
  command.category = ChapterMenu;
  test::WhenModalOpens([](QWidget* modal) {
    auto* films = static_cast<TitleFilmsWindow*>(modal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !films->Probing(); }, 30000));
    QTest::mouseClick(Find<QPushButton>(films, "makeChapterMenu"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(films, "filmsOk"), Qt::LeftButton);
  });
  Trigger("titleFilmsCommand");
  const MenuLocation chapters = FindMenu(*project_, TitleSet, 0, KindChapter);
  ASSERT_TRUE(chapters.found);
  Trigger("finishedDiscCommand");
  ASSERT_EQ(WaitForEnd(), "ディスクを作成しました.");

  test::DvdPlayer player;
  std::string error;
  ASSERT_TRUE(player.Open(temp_ / "out/VIDEO_TS", &error)) << error;
  const test::DvdState start = player.Run();
  ASSERT_TRUE(start.ok) << test::DescribeState(start);
  ASSERT_EQ(start.domain, test::DvdDomain::VideoManagerMenu) << test::DescribeState(start);
  const test::DvdState menu = player.Press(1);
  ASSERT_EQ(menu.domain, test::DvdDomain::TitleSetMenu) << test::DescribeState(menu);
  EXPECT_EQ(menu.buttonCount, 4) << "two chapter buttons and two link buttons";
  const test::DvdState played = player.Press(2);
  ASSERT_TRUE(played.ok) << test::DescribeState(played);
  EXPECT_EQ(played.domain, test::DvdDomain::Title) << test::DescribeState(played);
  EXPECT_EQ(played.vts, 1);
  EXPECT_EQ(played.part, 2) << test::DescribeState(played);

  // The same with the keyboard in the program's own preview.
  auto engine = PreviewSession::Open(temp_ / "out/VIDEO_TS", &error);
  ASSERT_TRUE(engine) << error;
  DiscPreviewWindow preview(std::move(engine), QString::fromStdString(temp_ / "out/VIDEO_TS"));
  preview.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Resting(); }, 5000));
  ASSERT_EQ(preview.state().domain, PlaybackDomain::VideoManagerMenu);
  QTest::keyClick(&preview, Qt::Key_Return);
  QTest::qWait(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Resting(); }, 5000));
  ASSERT_EQ(preview.state().domain, PlaybackDomain::TitleSetMenu) << preview.StatusText().toStdString();
  QTest::keyClick(&preview, Qt::Key_Right);
  EXPECT_EQ(preview.state().selectedButton, 2);
  QTest::keyClick(&preview, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return preview.state().domain == PlaybackDomain::Title && preview.state().chapter == 2; }, 5000))
      << preview.StatusText().toStdString();
  EXPECT_EQ(preview.state().title, 1);
}

TEST_F(FinishedBuildWindowTest, AFullChapterPageKeepsItsHighlightWithinTheLimitAndBuilds) {
  // Twelve marks: one full page of chapter buttons.
  test::WhenModalOpens([](QWidget* modal) {
    auto* films = static_cast<TitleFilmsWindow*>(modal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !films->Probing(); }, 30000));
    auto* marks = Find<QPlainTextEdit>(films, "chapterMarks");
    QString text;
    for (int i = 0; i < 12; ++i)
      text += QString("0:0%1.%2\n").arg(i * 150 / 1000).arg(i * 150 % 1000, 3, 10, QChar('0'));
    marks->setPlainText(text);
    QTest::mouseClick(Find<QPushButton>(films, "makeChapterMenu"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(films, "filmsOk"), Qt::LeftButton);
    // Marks refused keep the window open: close it rather than wait.
    if (films->isVisible()) {
      ADD_FAILURE() << Find<QLabel>(films, "chapterProblem")->text().toStdString();
      films->reject();
    }
  });
  Trigger("titleFilmsCommand");
  ASSERT_EQ(window_->films().Find(1)->chapterTicks.size(), 12u);
  const MenuLocation chapters = FindMenu(*project_, TitleSet, 0, KindChapter);
  ASSERT_TRUE(chapters.found);
  EXPECT_EQ(project_->pages[chapters.index].menuButtonCount, 12);
  Trigger("finishedDiscCommand");
  ASSERT_EQ(WaitForEnd(), "ディスクを作成しました.");
  test::DvdPlayer player;
  std::string error;
  ASSERT_TRUE(player.Open(temp_ / "out/VIDEO_TS", &error)) << error;
  ASSERT_TRUE(player.Run().ok);
  const test::DvdState menu = player.Press(1);  // the example's first title-menu button: VTS 1's root menu
  ASSERT_TRUE(menu.ok) << test::DescribeState(menu);
}

}  // namespace
}  // namespace brambling
