/*
 * Checks the state of a build run and the geometry of its progress bar. The run tests drive one
 * object from idle through Begin to End and look at its flags, conversion library and optional
 * debug log. The log tests work in a temporary folder and compare the bytes on disk. The drawing
 * tests need no window, since the layout functions return plain rectangles.
 */
#include "disc/build_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pictures_fixtures.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

TEST(BuildRun, StartsIdleAndEveryEndingClearsTheRun) {
  BuildRun run;
  EXPECT_EQ(run.running, 0);
  EXPECT_EQ(run.abortRequested, 0);
  EXPECT_EQ(run.menuStage, 0);
  EXPECT_EQ(run.trace(), nullptr);
  EXPECT_EQ(run.conversionLibrary, nullptr);
  // A stale abort request is planted so that the zero after Begin proves a reset.
  run.abortRequested = 1;
  run.Begin();
  EXPECT_EQ(run.running, 1);
  EXPECT_EQ(run.abortRequested, 0);
  run.conversionLibrary = JpegModule::LoadFrom(BRAMBLING_BL_EXT);
  ASSERT_NE(run.conversionLibrary, nullptr);
  run.End();
  EXPECT_EQ(run.running, 0);
  EXPECT_EQ(run.conversionLibrary, nullptr);
}

TEST(BuildRun, WithoutTheDebugLogOptionNothingIsLogged) {
  test::TempFolder folder;
  const HostContext host = test::PicturesHostContext(folder);
  BuildRun run;
  // Opening succeeds even with logging off; the null trace, not the result, tells callers that
  // nothing is logged.
  ASSERT_TRUE(run.OpenDebugLog(host, 0));
  EXPECT_EQ(run.trace(), nullptr);
  TraceLine(run.trace(), "PageNo=%d\n", 1);
  EXPECT_FALSE(std::filesystem::exists(folder.File(kDebugLogFileName)));
}

TEST(BuildRun, DebugLogIsWrittenInUtf8AndTruncatedPerRun) {
  test::TempFolder folder;
  const HostContext host = test::PicturesHostContext(folder);
  // The 100 old bytes outnumber the 32 written below, so a missing truncation would leave a tail
  // of x.
  test::WriteFile(folder.File(kDebugLogFileName), std::vector<uint8_t>(100, 'x'));
  BuildRun run;
  ASSERT_TRUE(run.OpenDebugLog(host, 1));
  ASSERT_NE(run.trace(), nullptr);
  TraceLine(run.trace(), "Type=%d PageNo=%d\n", 2, 17);
  TraceLine(run.trace(), "Block DC\x88\xd9\x8f\xed\n");  // "異常" in CP932
  run.End();
  EXPECT_EQ(run.trace(), nullptr);
  const std::vector<uint8_t> bytes = test::ReadFile(folder.File(kDebugLogFileName));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Type=2 PageNo=17\nBlock DC異常\n");
}

TEST(DrawProgress, BarRectangleOfTheClientArea) {
  // Both cases fit margins of a sixteenth of the width and a third of the height, rounded down:
  // 181 gives 11 and 181 - 11 = 170.
  EXPECT_EQ(ProgressBarRect(240, 60), (ProgressRect{15, 20, 225, 40}));
  EXPECT_EQ(ProgressBarRect(181, 50), (ProgressRect{11, 16, 170, 34}));
}

TEST(DrawProgress, FrameFilledPartAndWhiteRest) {
  const ProgressRect bar{11, 16, 170, 34};  // inner 12..168, width 157
  struct Case {
    double fraction;
    int filledRight;
  };
  // Right edges are exclusive, so full is 169; fractions outside 0 to 1 clamp to the ends.
  for (const Case c :
       {Case{0.0, 12}, Case{1.0, 169}, Case{0.5, 12 + 79}, Case{0.25, 12 + 39}, Case{-3.0, 12}, Case{7.0, 169}}) {
    SCOPED_TRACE(c.fraction);
    const ProgressBarParts parts = LayOutProgressBar(bar, c.fraction);
    EXPECT_EQ(parts.frame, bar);
    EXPECT_EQ(parts.filled, (ProgressRect{12, 17, c.filledRight, 33}));
    EXPECT_EQ(parts.rest, (ProgressRect{c.filledRight, 17, 169, 33}));
  }
  // 0.5 x 157 = 78.5 rounds up to 79; all white at 0, all filled at 1.
  EXPECT_EQ(LayOutProgressBar(bar, 0.0).filled.width(), 0);
  EXPECT_EQ(LayOutProgressBar(bar, 1.0).rest.width(), 0);
  // A bar too small for an inside draws only the frame.
  const ProgressBarParts tiny = LayOutProgressBar({5, 5, 6, 6}, 0.5);
  // Insetting 5..6 by one pixel per side would give width -1; zero is expected instead.
  EXPECT_EQ(tiny.filled.width(), 0);
  EXPECT_EQ(tiny.rest.width(), 0);
}

}  // namespace
}  // namespace brambling
