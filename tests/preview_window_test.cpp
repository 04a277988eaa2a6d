// The disc preview window on a disc the program built: the remote's keys,
// the keyboard and the pointer move the selection and activate buttons, a
// title plays at its speed and returns to the menu, the status line says
// where playback is, and a folder that is no disc gets a message.
#include "ui/preview/disc_preview_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "model/item_boxes.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "preview_client/preview_session.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"
#include "ui/preview/preview_picture.h"

namespace brambling {
namespace {

using test::Find;
using test::TempFolder;

// Title menu: title 1 | VTS 1 root | VTS 1 root; VTS 1 root: title menu.
// Title 1 is one second long and returns to the title menu.
class PreviewWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TestApplication();
    test::LetStartedProgramsCrash();
    dir_ = new TempFolder;
    project_ = test::NewDriverProject(2, 2).release();
    project_->playbackPattern = 4;
    test::AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {RootMenu, 0, 0}, {RootMenu, 0, 0}});
    test::AppendPage(*project_, TitleSet, 0, KindRoot, {{TitleMenuOrVmgmPgc, 0}});
    built_ = test::BuildDiscInto(*project_, *dir_, report_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete project_;
  }

  void SetUp() override {
    ASSERT_TRUE(built_) << *report_;
    std::string error;
    auto engine = PreviewSession::Open(*dir_ / "VIDEO_TS", &error);
    ASSERT_TRUE(engine) << error;
    window_ = std::make_unique<DiscPreviewWindow>(std::move(engine), QString::fromStdString(*dir_ / "VIDEO_TS"));
    window_->show();
    ASSERT_TRUE(WaitForRest());
  }

  bool WaitForRest(int milliseconds = 5000) {
    // A key's own work is done at once; let the window go on first.
    QTest::qWait(1);
    return QTest::qWaitFor([this] { return window_->Resting(); }, milliseconds);
  }
  int Selected() const { return window_->state().selectedButton; }
  // The middle of menu button i (0-based) of the title menu as shown.
  QPoint ButtonPoint(int i) const {
    const ItemRect r = MenuButtonRect(project_->pages[0], i);
    return window_->picture()->WidgetPoint(r.x + r.width / 2, r.y + r.height / 2);
  }

  static TempFolder* dir_;
  static Project* project_;
  static bool built_;
  static std::string* report_;
  std::unique_ptr<DiscPreviewWindow> window_;
};
TempFolder* PreviewWindowTest::dir_ = nullptr;
Project* PreviewWindowTest::project_ = nullptr;
bool PreviewWindowTest::built_ = false;
std::string* PreviewWindowTest::report_ = new std::string;

TEST_F(PreviewWindowTest, OpensAtTheTitleMenuWithThePictureAtItsAspect) {
  EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(window_->picture()->size(), QSize(640, 480));  // 4:3
  EXPECT_EQ(Find<QLabel>(window_.get(), "statusLine")->text(), "ﾀｲﾄﾙﾒﾆｭｰ PGC 2 ｾﾙ 1 静止  |  ﾎﾞﾀﾝ 1/5");
  // The picture shows the menu: the first button's box in its colours,
  // not black.
  const QPoint inButton = window_->picture()->FramePoint(ButtonPoint(0));
  EXPECT_NE(window_->picture()->image().pixel(inButton), QColor(Qt::black).rgb());
}

TEST_F(PreviewWindowTest, KeysAndTheRemoteMoveTheSelection) {
  QTest::keyClick(window_.get(), Qt::Key_Down);
  EXPECT_EQ(Selected(), 2);
  QTest::keyClick(window_.get(), Qt::Key_Down);
  EXPECT_EQ(Selected(), 3);
  Find<QPushButton>(window_.get(), "upButton")->click();
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Find<QLabel>(window_.get(), "statusLine")->text(), "ﾀｲﾄﾙﾒﾆｭｰ PGC 2 ｾﾙ 1 静止  |  ﾎﾞﾀﾝ 2/5  |  ﾎﾞﾀﾝ 2 選択");
  // The remote's buttons leave the keyboard to the window.
  QTest::keyClick(window_.get(), Qt::Key_Up);
  EXPECT_EQ(Selected(), 1);
}

TEST_F(PreviewWindowTest, HoverSelectsAndAClickActivates) {
  QTest::mouseMove(window_->picture(), ButtonPoint(2));
  EXPECT_EQ(Selected(), 3);
  QTest::mouseMove(window_->picture(), ButtonPoint(1));
  EXPECT_EQ(Selected(), 2);
  QTest::mouseClick(window_->picture(), Qt::LeftButton, {}, ButtonPoint(1));
  EXPECT_EQ(window_->state().highlight, HighlightKind::Activated);
  EXPECT_NE(
      Find<QLabel>(window_.get(), "statusLine")->text().indexOf("ﾎﾞﾀﾝ 2 実行: JumpSS VTSM (vts 1, title 1, root menu)"),
      -1);
  ASSERT_TRUE(WaitForRest());
  EXPECT_EQ(window_->state().domain, PlaybackDomain::TitleSetMenu);
  EXPECT_EQ(window_->state().titleSet, 1);
  // The title-menu key (T) goes back.
  QTest::keyClick(window_.get(), Qt::Key_T);
  ASSERT_TRUE(WaitForRest());
  EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
}

TEST_F(PreviewWindowTest, ATitlePlaysAtItsSpeedAndReturnsToTheMenu) {
  QElapsedTimer played;
  played.start();
  QTest::keyClick(window_.get(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state().domain == PlaybackDomain::Title; }, 3000));
  EXPECT_NE(Find<QLabel>(window_.get(), "statusLine")->text().indexOf("ﾀｲﾄﾙ 1 ﾁｬﾌﾟﾀｰ 1 (VTS 01)"), -1);
  ASSERT_TRUE(WaitForRest(10000));
  // Its 30 pictures take a second at 29.97 a second.
  EXPECT_GE(played.elapsed(), 900);
  EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
}

TEST_F(PreviewWindowTest, AfterStopAnyKeyPlaysAgainFromFirstPlay) {
  QTest::keyClick(window_.get(), Qt::Key_S);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Ended(); }, 5000));
  EXPECT_EQ(window_->state().domain, PlaybackDomain::Stopped);
  EXPECT_EQ(Find<QLabel>(window_.get(), "statusLine")->text(),
            "停止  |  再生は終了しました  |  何かキーを押すと最初から再生します");
  EXPECT_TRUE(Find<QPushButton>(window_.get(), "playAgainButton")->isEnabled());
  // Any key: the disc plays again from First Play and rests at its menu.
  QTest::keyClick(window_.get(), Qt::Key_Down);
  ASSERT_TRUE(WaitForRest());
  EXPECT_FALSE(window_->Ended());
  EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
  EXPECT_EQ(Selected(), 1);
  EXPECT_FALSE(Find<QPushButton>(window_.get(), "playAgainButton")->isEnabled());
  // And again, by the remote's stop and the play button.
  Find<QPushButton>(window_.get(), "stopButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Ended(); }, 5000));
  Find<QPushButton>(window_.get(), "playAgainButton")->click();
  ASSERT_TRUE(WaitForRest());
  EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
}

TEST_F(PreviewWindowTest, AHelperThatCrashesOrAbortsLeavesTheWindowWhichSaysSoAndPlaysAgain) {
  struct Case {
    int signal;
    QString text;
  } const cases[] = {
      {SIGSEGV, "このディスクでプレビュー用のプログラムが異常終了しました."},
      {SIGABRT, "このディスクはプレーヤー(libdvdnav)が再生を中止しました."},
  };
  for (const Case& c : cases) {
    const int pid = window_->HelperProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    QTest::keyClick(window_.get(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Ended(); }, 5000)) << c.signal;
    EXPECT_EQ(window_->HelperProcessId(), -1);
    EXPECT_EQ(Find<QLabel>(window_.get(), "statusLine")->text(),
              "停止  |  " + c.text + "  |  何かキーを押すと最初から再生します");
    EXPECT_TRUE(Find<QPushButton>(window_.get(), "playAgainButton")->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_Return);
    ASSERT_TRUE(WaitForRest());
    EXPECT_FALSE(window_->Ended());
    EXPECT_EQ(window_->state().domain, PlaybackDomain::VideoManagerMenu);
    EXPECT_NE(window_->HelperProcessId(), pid);
  }
}

TEST_F(PreviewWindowTest, ADiscWhosePlayerAbortsEndsPlaybackInTheWindowOnly) {
  // First Play jumps to title 5 of one: libdvdnav's machine asserts.
  TempFolder copy;
  std::filesystem::copy(*dir_ / "VIDEO_TS", copy / "VIDEO_TS", std::filesystem::copy_options::recursive);
  const std::string jump = {0x30, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00};
  constexpr std::size_t kFirstPlayCommand = 0x400 + 0xEC + 8;
  for (const char* name : {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VIDEO_TS.BUP"}) {
    std::string bytes = test::ReadText(copy / name);
    ASSERT_GT(bytes.size(), kFirstPlayCommand + 8);
    bytes.replace(kFirstPlayCommand, 8, jump);
    ASSERT_TRUE(test::WriteFile(copy / name, bytes));
  }
  std::string error;
  auto engine = PreviewSession::Open(copy / "VIDEO_TS", &error);
  ASSERT_TRUE(engine) << error;
  DiscPreviewWindow window(std::move(engine), QString::fromStdString(copy / "VIDEO_TS"));
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ended(); }, 5000));
  const QString said =
      "停止  |  このディスクはプレーヤー(libdvdnav)が再生を中止しました.  |  何かキーを押すと最初から再生します";
  EXPECT_EQ(Find<QLabel>(&window, "statusLine")->text(), said);
  // Playing again meets the same end, and the window is still there.
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ended(); }, 5000));
  EXPECT_EQ(Find<QLabel>(&window, "statusLine")->text(), said);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(PreviewWindowTest, AHelperThatStopsAnsweringIsKilledAndTheWindowPlaysAgain) {
  PreviewSessionOptions options = WindowPreviewOptions();
  EXPECT_EQ(options.replyMilliseconds, 5000);
  options.replyMilliseconds = 300;
  std::string error;
  auto engine = PreviewSession::Open(*dir_ / "VIDEO_TS", &error, nullptr, options);
  ASSERT_TRUE(engine) << error;
  DiscPreviewWindow window(std::move(engine), QString::fromStdString(*dir_ / "VIDEO_TS"), nullptr, options);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Resting(); }, 5000));
  const int pid = window.HelperProcessId();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  QElapsedTimer held;
  held.start();
  QTest::keyClick(&window, Qt::Key_Down);
  EXPECT_LT(held.elapsed(), 3000);
  ASSERT_TRUE(window.Ended());
  EXPECT_EQ(Find<QLabel>(&window, "statusLine")->text(),
            "停止  |  プレビュー用のプログラムが応答しないため, 停止しました.  |  何かキーを押すと最初から再生します");
  EXPECT_NE(::kill(pid, 0), 0);  // killed and reaped
  Find<QPushButton>(&window, "playAgainButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Resting(); }, 5000));
  EXPECT_EQ(window.state().domain, PlaybackDomain::VideoManagerMenu);
}

TEST(PreviewWindowTexts, WhatAKeyDidIsSaidInJapanese) {
  const std::pair<std::string, QString> cases[] = {
      {"next chapter", "次のﾁｬﾌﾟﾀｰ"},
      {"root menu called", "ﾙｰﾄﾒﾆｭｰを呼び出しました"},
      {"playback has ended", "再生は終了しました"},
      {"no buttons here", "ここにはﾎﾞﾀﾝがありません"},
      {"button 3 stays selected", "ﾎﾞﾀﾝ 3 選択のまま"},
      {"the title menu is prohibited here by the disc", "ﾀｲﾄﾙﾒﾆｭｰはこのディスクで禁止されています"},
      {"no button at 12,34", "12,34 にﾎﾞﾀﾝはありません"},
      {"button 2 cannot be activated: Error", "ﾎﾞﾀﾝ 2 を実行できません"},
      {"no menu to call: no such menu", "呼び出せるﾒﾆｭｰがありません"},
  };
  for (const auto& [english, japanese] : cases) {
    KeyOutcome outcome;
    outcome.text = english;
    EXPECT_EQ(PreviewActionText(outcome), japanese) << english;
  }
  EXPECT_EQ(PreviewFailureText(PreviewFailure::NoFolder, "/x", ""), "/x は存在しません.");
  EXPECT_EQ(PreviewFailureText(PreviewFailure::HelperHung, "/x", ""),
            "プレビュー用のプログラムが応答しないため, 停止しました.");
}

TEST(PreviewWindowOpen, ADiscThatCrashesThePlayerGetsAMessageAndTheProgramGoesOn) {
  test::TestApplication();
  test::LetStartedProgramsCrash();
  TempFolder dir;
  const std::string home = " --home " + test::ShellQuote(dir.path());
  const std::string exe = test::ShellQuote(BRAMBLING_EXE);
  ASSERT_EQ(test::RunCommand(exe + " make-example " + test::ShellQuote(dir / "ex.prj") + home).exitCode, 0);
  ASSERT_EQ(test::RunCommand(exe + " build " + test::ShellQuote(dir / "ex.prj") + " --output " +
                             test::ShellQuote(dir / "disc") + " --yes" + home)
                .exitCode,
            0);
  // Two bytes of the menus' tables that make libdvdread crash.
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
    std::string bytes = test::ReadText(dir / "disc/" + name);
    ASSERT_GT(bytes.size(), 0x1012u);
    bytes.replace(0x1010, 2, std::string(2, static_cast<char>(0xFF)));
    ASSERT_TRUE(test::WriteFile(dir / "disc/" + name, bytes));
  }
  test::RecordingSink sink;
  EXPECT_EQ(OpenDiscPreview(nullptr, QString::fromStdString(dir / "disc"), sink), nullptr);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text,
            "ディスクのプレビューを開けません.\nこのディスクでプレビュー用のプログラムが異常終了しました.");
}

TEST(PreviewWindowOpen, AFolderThatIsNoDiscGetsAMessage) {
  test::TestApplication();
  TempFolder dir;
  test::RecordingSink sink;
  EXPECT_EQ(OpenDiscPreview(nullptr, QString::fromStdString(dir.path()), sink), nullptr);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].title, "エラー");
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].text, "ディスクのプレビューを開けません.\n" + dir.path() +
                                       " はDVD-Videoのフォルダではありません (VIDEO_TS.IFOがありません).");
}

}  // namespace
}  // namespace brambling
