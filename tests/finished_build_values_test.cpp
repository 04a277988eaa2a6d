// The finished build's child as the window runs it: its command line and
// its progress lines read back into the window's texts.
#include "edit/finished_build_values.h"

#include <gtest/gtest.h>

namespace brambling {
namespace {

TEST(FinishedBuildValues, ProgressLinesAreReadAndOtherLinesAreNot) {
  struct Case {
    const char* line;
    bool progress;
    const char* stage;
    int titleSet, titleSets, percent;
    const char* elapsed;
    const char* remaining;
  } cases[] = {
      {"menus 3% elapsed 00:01 remaining --:--", true, "menus", 0, 0, 3, "00:01", "--:--"},
      {"encoding title set 2/3 47% elapsed 01:02 remaining 1:10:05", true, "encoding", 2, 3, 47, "01:02", "1:10:05"},
      {"information files 99% elapsed 00:09 remaining 00:00", true, "information files", 0, 0, 99, "00:09", "00:00"},
      {"ISO image 100% elapsed 00:10 remaining 00:00", true, "ISO image", 0, 0, 100, "00:10", "00:00"},
      {"ディスクに収まりません.", false},
      {"brambling build: C:\\A.BMP is not there; using /p/A.BMP beside the project file", false},
      {"encoding 47%", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::optional<FinishedProgressView> view = ParseFinishedProgressLine(c.line);
    ASSERT_EQ(view.has_value(), c.progress) << c.line;
    if (!view) continue;
    EXPECT_EQ(view->stage, c.stage) << c.line;
    EXPECT_EQ(view->titleSet, c.titleSet) << c.line;
    EXPECT_EQ(view->titleSets, c.titleSets) << c.line;
    EXPECT_EQ(view->percent, c.percent) << c.line;
    EXPECT_EQ(view->elapsed, c.elapsed) << c.line;
    EXPECT_EQ(view->remaining, c.remaining) << c.line;
  }
}

TEST(FinishedBuildValues, TheWindowNamesTheStageTheTitleSetAndTheTimes) {
  const FinishedProgressView view =
      *ParseFinishedProgressLine("encoding title set 1/2 10% elapsed 00:05 remaining 00:45");
  EXPECT_EQ(FinishedStageText(view.stage), "映像のエンコード");
  EXPECT_EQ(FinishedStageText("something new"), "something new");
  EXPECT_EQ(FinishedTitleText(view), "タイトルセット 1/2");
  EXPECT_EQ(FinishedTitleText(FinishedProgressView{}), "");
  EXPECT_EQ(FinishedTimeText(view), "経過 00:05  残り 00:45");
}

TEST(FinishedBuildValues, TheChildsCommandLine) {
  FinishedBuildJob job;
  job.projectHostPath = "/tmp/copy/ex.prj";
  job.outputHostFolder = "/home/u/VIDEO_TS/";
  job.homeHostFolder = "/home/u/.local/share/brambling/";
  EXPECT_EQ(FinishedBuildArguments(job),
            (std::vector<std::string>{"build", "/tmp/copy/ex.prj", "--finished", "--output", "/home/u/VIDEO_TS/",
                                      "--home", "/home/u/.local/share/brambling/"}));
  job.outputHostFolder.clear();
  job.homeHostFolder.clear();
  job.isoHostPath = "/home/u/disc.iso";
  job.replaceDisc = true;
  EXPECT_EQ(FinishedBuildArguments(job), (std::vector<std::string>{"build", "/tmp/copy/ex.prj", "--finished", "--iso",
                                                                   "/home/u/disc.iso", "--yes"}));
}

}  // namespace
}  // namespace brambling
