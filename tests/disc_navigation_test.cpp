// Whole discs built by the real program and played by libdvdnav: First
// Play to the designed menu, button tables, and where pressing buttons
// leads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/example_project.h"
#include "model/project.h"
#include "model/project_file.h"
#include "support/dvd_player.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

// Writes the project, builds its disc into folder/VIDEO_TS.
CommandResult BuildDisc(const Project& project, const TempFolder& folder) {
  // The project is saved to disk first because the build runs as a separate process and gets the
  // project by path. A failed write is recorded here, but the build is started all the same;
  // callers judge it by `exitCode`.
  const std::string projectFile = folder.File("disc.prj");
  EXPECT_EQ(WriteProjectFile(project, projectFile), 0);
  // The trailing `2>&1` folds the error output into `out`, the text that callers print when the
  // exit code is not 0.
  return RunCommand(std::string(BRAMBLING_EXE) + " build " + ShellQuote(projectFile) + " --output " +
                    ShellQuote(folder.File("VIDEO_TS")) + " --yes --home " + ShellQuote(folder.path()) + " 2>&1");
}

std::unique_ptr<Project> ExampleProject() {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\");
  EXPECT_EQ(MakeExampleProject(*project), 0);
  return project;
}

std::string Describe(const DvdState& s) { return test::DescribeState(s); }

// One built disc serves the whole suite. Tests read its folder and leave it as it is, and a test
// that plays it makes its own DvdPlayer, so no menu position passes from one test to the next.
class ExampleDisc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Stored before the build is checked: a failing ASSERT returns early, and TearDownTestSuite
    // still finds the folder to delete.
    folder_ = new TempFolder;
    auto project = ExampleProject();
    CommandResult built = BuildDisc(*project, *folder_);
    ASSERT_EQ(built.exitCode, 0) << built.out;
  }
  static void TearDownTestSuite() { delete folder_; }

  DvdState Start(DvdPlayer& player) {
    std::string error;
    // A failed open does not end the call, so callers check `ok` on the state that comes back.
    EXPECT_TRUE(player.Open(folder_->File("VIDEO_TS"), &error)) << error;
    return player.Run();
  }

  static TempFolder* folder_;
};
TempFolder* ExampleDisc::folder_ = nullptr;

TEST_F(ExampleDisc, LsdvdListsBothTitlesWithTheirChapters) {
  CommandResult listed = RunCommand("lsdvd " + ShellQuote(folder_->File("VIDEO_TS")) + " 2>&1");
  ASSERT_EQ(listed.exitCode, 0) << listed.out;
  EXPECT_NE(listed.out.find("Title: 01, Length: 00:00:10.000 Chapters: 05"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Title: 02, Length: 00:00:10.000 Chapters: 05"), std::string::npos) << listed.out;
}

TEST_F(ExampleDisc, FirstPlayRestsInTheTitleMenuWithItsButtons) {
  DvdPlayer player;
  DvdState s = Start(player);
  ASSERT_TRUE(s.ok) << Describe(s);
  EXPECT_EQ(s.domain, DvdDomain::VideoManagerMenu) << Describe(s);
  // Menu buttons are numbered first and link buttons after them, so here the links are 5 and 6.
  ASSERT_EQ(s.buttonCount, 6) << Describe(s);  // four menu buttons, two link buttons
  EXPECT_EQ(s.forcedSelect, 1);
  EXPECT_EQ(s.highlighted, 1);
  // Four buttons in one column, then the link row.
  EXPECT_EQ(s.buttons[0].down, 2);
  // The array counts from 0 and button numbers from 1: entry 3 is button 4, whose "down" leads to
  // the first link, button 5.
  EXPECT_EQ(s.buttons[3].down, 5);
  EXPECT_EQ(s.buttons[4].right, 6);
}

TEST_F(ExampleDisc, TitleButtonsPlayTheirTitles) {
  for (int button : {1, 2}) {
    // A new player for each round, since the press leaves the menu and the next button has to be
    // pressed there again.
    DvdPlayer player;
    ASSERT_TRUE(Start(player).ok);
    DvdState s = player.Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::Title) << Describe(s);
    EXPECT_EQ(s.title, button) << Describe(s);
    EXPECT_EQ(s.part, 1) << Describe(s);
  }
}

TEST_F(ExampleDisc, MenuButtonsOpenTheTitleSetMenus) {
  DvdPlayer player;
  ASSERT_TRUE(Start(player).ok);
  DvdState root = player.Press(4);  // 作品２のメニュー
  ASSERT_TRUE(root.ok) << Describe(root);
  EXPECT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
  EXPECT_EQ(root.vts, 2) << Describe(root);
  EXPECT_EQ(root.buttonCount, 5) << Describe(root);

  DvdState chapters = player.Press(2);  // チャプター選択
  ASSERT_TRUE(chapters.ok) << Describe(chapters);
  EXPECT_EQ(chapters.domain, DvdDomain::TitleSetMenu);
  // Both pages lie in the same domain and title set, so the NAV sector is what tells them apart.
  EXPECT_NE(chapters.navSector, root.navSector) << "still on the root menu page";

  // Pressed on the chapter page, where the press before this one left the player.
  DvdState chapter3 = player.Press(3);  // 第３章
  ASSERT_TRUE(chapter3.ok) << Describe(chapter3);
  EXPECT_EQ(chapter3.domain, DvdDomain::Title);
  EXPECT_EQ(chapter3.title, 2);
  EXPECT_EQ(chapter3.part, 3);
}

TEST_F(ExampleDisc, LinkButtonsStepThroughThePagesOfAMenu) {
  DvdPlayer player;
  DvdState first = Start(player);
  ASSERT_TRUE(first.ok);
  DvdState next = player.Press(6);  // next page
  ASSERT_TRUE(next.ok) << Describe(next);
  EXPECT_EQ(next.domain, DvdDomain::VideoManagerMenu);
  // Two menu buttons and two links: on this page the links are 3 and 4.
  EXPECT_EQ(next.buttonCount, 4) << Describe(next);
  EXPECT_NE(next.navSector, first.navSector);
  DvdState back = player.Press(3);  // previous page (first link button after two menu buttons)
  ASSERT_TRUE(back.ok) << Describe(back);
  // An equal sector shows the very same page, not merely one in the same domain.
  EXPECT_EQ(back.navSector, first.navSector);
  EXPECT_EQ(back.buttonCount, 6);
}

}  // namespace
}  // namespace brambling
