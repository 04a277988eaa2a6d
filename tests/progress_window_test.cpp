// "進度表示" under a real build: it opens centred over the main window with
// the stage as its caption, Esc or the close box only asks for the abort
// (the window stays until the run ends), and the run ends with
// "処理を中止しました.". The bar is drawn in its rectangle and colours.
#include "ui/app/progress_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

#include "disc/build_driver.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"

namespace brambling {
namespace {

using test::RecordingSink;
using test::TempFolder;

struct SeenDuringRun {
  bool visible = false;
  QString caption;
  QPoint centre;
  bool abortAfterCancel = false;
  bool visibleAfterCancel = false;
};

TEST(BuildProgressWindow, CancelDuringABuildOnlyRequestsTheAbortAndTheRunStops) {
  test::TestApplication();
  struct Case {
    const char* how;
    void (*cancel)(BuildProgressWindow&);
  } cases[] = {
      {"Esc", [](BuildProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"close box", [](BuildProgressWindow& w) { w.close(); }},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::optional<HostContext> host = HostContext::Create(dir.path());
    ASSERT_TRUE(host);
    std::unique_ptr<Project> project = test::NewDriverProject();
    test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle}});
    test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle}});

    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 640, 400);
    mainWindow.show();
    BuildRun run;
    BuildProgressWindow window(&mainWindow, run);
    EXPECT_EQ(window.windowTitle(), "進度表示");
    EXPECT_FALSE(window.isVisible());

    SeenDuringRun seen;
    // Runs inside the first PumpWaitingMessages of the build.
    QTimer::singleShot(0, &window, [&] {
      seen.visible = window.isVisible();
      seen.caption = window.windowTitle();
      seen.centre = window.frameGeometry().center();
      c.cancel(window);
      seen.abortAfterCancel = run.abortRequested == 1;
      seen.visibleAfterCancel = window.isVisible();
    });
    RecordingSink messages;
    MakeMenusRequest request;
    request.outputFolderText = test::ZDrive(dir / "VIDEO_TS");
    request.jpegModulePath = BRAMBLING_BL_EXT;
    EXPECT_EQ(MakeMenus(*project, *host, run, window, messages, request), BuildOutcome::Failed) << c.how;

    EXPECT_TRUE(seen.visible) << c.how;
    EXPECT_EQ(seen.caption, "DVDｲﾒｰｼﾞ作成中") << c.how;
    EXPECT_LE((seen.centre - mainWindow.frameGeometry().center()).manhattanLength(), 2) << c.how;
    EXPECT_TRUE(seen.abortAfterCancel) << c.how;
    EXPECT_TRUE(seen.visibleAfterCancel) << c.how;
    EXPECT_FALSE(window.isVisible()) << c.how;  // the run's end closes it
    EXPECT_EQ(run.running, 0);
    ASSERT_EQ(messages.messages.size(), 1u) << c.how;
    EXPECT_EQ(messages.messages[0].title, "情報");
    EXPECT_EQ(messages.messages[0].text, "処理を中止しました.");
  }
}

TEST(BuildProgressWindow, BarIsDrawnInItsRectangleAndColours) {
  test::TestApplication();
  BuildRun run;
  BuildProgressWindow window(nullptr, run);
  QWidget* area = window.findChild<QWidget*>("id101");
  ASSERT_NE(area, nullptr);
  struct Case {
    double fraction;
    ProgressColour fill;
  } cases[] = {{0.0, kBuildProgressColour}, {0.5, kBuildProgressColour}, {1.0, kFixupProgressColour}};
  for (const Case& c : cases) {
    window.DrawProgress(c.fraction, c.fill);
    const QImage image = area->grab().toImage();
    ASSERT_GT(image.width(), 32);
    ASSERT_GT(image.height(), 12);
    const ProgressBarParts parts = LayOutProgressBar(ProgressBarRect(image.width(), image.height()), c.fraction);
    auto colourAt = [&](int x, int y) { return image.pixelColor(x, y); };
    const ProgressRect& f = parts.frame;
    for (QPoint corner : {QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)})
      EXPECT_EQ(colourAt(corner.x(), corner.y()), QColor(Qt::black)) << c.fraction;
    const QColor fill(c.fill.red, c.fill.green, c.fill.blue);
    for (const auto& [part, colour] : {std::pair{parts.filled, fill}, std::pair{parts.rest, QColor(Qt::white)}}) {
      if (part.width() <= 0) continue;
      EXPECT_EQ(colourAt(part.left, part.top), colour) << c.fraction;
      EXPECT_EQ(colourAt(part.right - 1, part.bottom - 1), colour) << c.fraction;
    }
    EXPECT_EQ(parts.filled.width() + parts.rest.width(), f.width() - 2);
    EXPECT_NE(colourAt(f.left - 1, f.top - 1), QColor(Qt::black));  // nothing outside the frame
  }
}

}  // namespace
}  // namespace brambling
