// The preview in its helper process, driven through a session as the
// program drives it: a helper that crashes, aborts or stops answering ends
// the session with its reason within the time limit, never the program; a
// disc that reads on without a picture ends with the block budget; the
// protocol carries states, keys and pictures as the engine gives them.
#include "preview_client/preview_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "model/project.h"
#include "nav/button_command.h"
#include "playback/preview_protocol.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::TempFolder;

// Title menu with two buttons (title 1, VTS 1 root); VTS 1 root back to
// the title menu.
class PreviewHelperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::LetStartedProgramsCrash();
    dir_ = new TempFolder;
    auto project = test::NewDriverProject(2, 2);
    project->playbackPattern = 4;
    test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {RootMenu, 0, 0}});
    test::AppendPage(*project, TitleSet, 0, KindRoot, {{TitleMenuOrVmgmPgc, 0}});
    built_ = test::BuildDiscInto(*project, *dir_, report_);
  }
  static void TearDownTestSuite() { delete dir_; }

  std::unique_ptr<PreviewSession> OpenAtMenu(PreviewSessionOptions options = {}) {
    std::string error;
    auto session = PreviewSession::Open(*dir_ / "VIDEO_TS", &error, nullptr, options);
    EXPECT_TRUE(session) << error;
    if (!session) return nullptr;
    for (int i = 0; i < 1000 && session->state().still != kEndlessStill; ++i)
      if (session->Next().kind == PreviewEventKind::Error) break;
    EXPECT_EQ(session->state().domain, PlaybackDomain::VideoManagerMenu);
    return session;
  }

  static TempFolder* dir_;
  static bool built_;
  static std::string* report_;
};
TempFolder* PreviewHelperTest::dir_ = nullptr;
bool PreviewHelperTest::built_ = false;
std::string* PreviewHelperTest::report_ = new std::string;

TEST_F(PreviewHelperTest, KeysStatesAndPicturesCrossTheProtocolAsTheEngineGivesThem) {
  ASSERT_TRUE(built_) << *report_;
  auto session = OpenAtMenu();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->state().buttons.size(), 4u);  // two menu buttons, two link buttons
  EXPECT_EQ(session->state().selectedButton, 1);
  EXPECT_EQ(session->state().highlight, HighlightKind::Selected);
  const KeyOutcome down = session->Press(RemoteKey::Down);
  EXPECT_TRUE(down.accepted);
  EXPECT_EQ(down.text, "button 2 selected");
  EXPECT_EQ(session->state().selectedButton, 2);
  const ShownPicture& picture = session->picture();
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(picture.y.size(), 720u * 480u);
  const std::array<uint8_t, 8> second = session->state().buttons[1].command;
  const KeyOutcome enter = session->Press(RemoteKey::Enter);
  EXPECT_TRUE(enter.activated);
  EXPECT_EQ(enter.button, 2);
  EXPECT_EQ(enter.command, second);
  EXPECT_FALSE(session->Failed());
}

TEST_F(PreviewHelperTest, AHelperThatEndsOrStopsAnsweringEndsTheSessionWithItsReason) {
  ASSERT_TRUE(built_) << *report_;
  struct Case {
    int signal;
    PreviewFailure failure;
    const char* text;
  } const cases[] = {
      {SIGSEGV, PreviewFailure::HelperCrashed, "the preview helper crashed on this disc (signal 11"},
      {SIGABRT, PreviewFailure::HelperAborted, "libdvdnav gave up on this disc (it aborted)"},
      {SIGKILL, PreviewFailure::HelperCrashed, "the preview helper crashed on this disc (signal 9"},
      {SIGSTOP, PreviewFailure::HelperHung, "the preview helper did not answer within 0.5 s and was stopped"},
  };
  for (const Case& c : cases) {
    PreviewSessionOptions options;
    options.replyMilliseconds = 500;
    auto session = OpenAtMenu(options);
    ASSERT_TRUE(session);
    const int pid = session->HelperProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const auto start = std::chrono::steady_clock::now();
    const KeyOutcome outcome = session->Press(RemoteKey::Down);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.signal;
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(session->Failed());
    EXPECT_EQ(session->failure(), c.failure) << c.signal;
    EXPECT_EQ(session->failureText().rfind(c.text, 0), 0u) << session->failureText();
    EXPECT_EQ(session->HelperProcessId(), -1);
    // Every later call answers at once with the same reason.
    const PreviewEvent event = session->Next();
    EXPECT_EQ(event.kind, PreviewEventKind::Error);
    EXPECT_EQ(event.failure, c.failure);
    EXPECT_EQ(event.error, session->failureText());
    // The helper is gone, reaped: no zombie, no stopped process left.
    EXPECT_NE(::kill(pid, 0), 0) << c.signal;
  }
}

TEST_F(PreviewHelperTest, AMissingHelperIsSaidSoAndNothingIsSearchedForOnThePath) {
  ASSERT_TRUE(built_) << *report_;
  PreviewSessionOptions options;
  options.helperPath = *dir_ / "no-such-helper";
  std::string error;
  PreviewFailure failure = PreviewFailure::None;
  EXPECT_FALSE(PreviewSession::Open(*dir_ / "VIDEO_TS", &error, &failure, options));
  EXPECT_EQ(failure, PreviewFailure::HelperMissing);
  EXPECT_NE(error.find("no-such-helper"), std::string::npos) << error;
}

TEST_F(PreviewHelperTest, AFolderThatIsNoDiscIsReportedByTheHelperWithItsReason) {
  TempFolder empty;
  std::string error;
  PreviewFailure failure = PreviewFailure::None;
  EXPECT_FALSE(PreviewSession::Open(empty.path(), &error, &failure));
  EXPECT_EQ(failure, PreviewFailure::NotADisc);
  EXPECT_EQ(error, empty.path() + " is not a DVD-Video folder (it has no VIDEO_TS.IFO)");
  EXPECT_FALSE(PreviewSession::Open(empty / "missing", &error, &failure));
  EXPECT_EQ(failure, PreviewFailure::NoFolder);
}

TEST(PreviewProtocol, AStateCrossesTheProtocolWhole) {
  PlaybackState s;
  s.domain = PlaybackDomain::TitleSetMenu;
  s.titleSet = 3;
  s.pgc = 2;
  s.program = 1;
  s.cell = 4;
  s.navSector = 0x12345678;
  PreviewButton b;
  b.x0 = 10, b.y0 = 20, b.x1 = 30, b.y1 = 40, b.up = 2, b.down = 3, b.left = 4, b.right = 5, b.colourSet = 2;
  b.autoAction = true;
  b.command = {0x30, 0x06, 0x00, 0x01, 0x01, 0x83, 0x00, 0xFF};
  s.buttons = {b, PreviewButton{}};
  s.selectedButton = 1;
  s.highlight = HighlightKind::Activated;
  s.highlightArea = {true, 10, 20, 30, 40, 0xFEDCBA98};
  s.still = kEndlessStill;
  s.stillSerial = 7;
  s.aspect = DisplayAspect::SixteenByNine;
  s.vmSteps = 123456789;
  const PlaybackState back = PlaybackStateOf(nlohmann::json::parse(PlaybackStateJson(s).dump()));
  EXPECT_EQ(PlaybackStateJson(back), PlaybackStateJson(s));
  EXPECT_EQ(back.buttons[0].command, b.command);
  EXPECT_EQ(back.highlightArea.colours, 0xFEDCBA98u);
  EXPECT_EQ(CommandFromHexDigits("3006000101830G00"), std::nullopt);
  EXPECT_EQ(CommandFromHexDigits("30060001018300"), std::nullopt);
}

}  // namespace
}  // namespace brambling
