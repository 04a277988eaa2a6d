// Button jumps that a player allows only from some domains, played by
// libdvdnav: a title-set menu cannot jump to another title set's menu or
// name a title of the disc, and the title menu has no "current title set".
// Such buttons must never stop the player; where the page's own domain
// allows the jump, it lands where the button says.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::TempFolder;

std::string Describe(const DvdState& s) { return test::DescribeState(s); }

// A disc of two title sets.
// Title menu (4 menu buttons): 1 root menu of title set 1, 2 chapter menu of
// title set 1, 3 "VTS title 1", 4 "VTS title 1 chapter 2" (the title menu
// has no current title set).
// Title set 1 root menu (3): 1 root menu of title set 2, 2 chapter menu of
// title set 2, 3 title 2 of the disc.
// Title set 1 chapter menu (2): 1 root menu of its own title set, 2 title 1
// of the disc, its own title.
// Title set 2: root menu and chapter menu, one button each.
class ButtonDomains : public ::testing::Test {
 protected:
  void Build(bool withTitleMenu) {
    project_ = test::NewDriverProject(4, 2);
    if (withTitleMenu) {
      AppendPage(*project_, TitleMenu, 0, KindRoot,
                 {{RootMenu, 0}, {ChapterMenu, 0}, {PlayVtsTitle, 0}, {PlayVtsChapter, 0, 1}});
    } else {
      project_->firstPlaySetting = 1;  // First Play shows title set 1's root menu
    }
    AppendPage(*project_, TitleSet, 0, KindRoot, {{RootMenu, 1}, {ChapterMenu, 1}, {PlayTitle, 1}});
    AppendPage(*project_, TitleSet, 0, KindChapter, {{RootMenu, 0}, {PlayTitle, 0}});
    AppendPage(*project_, TitleSet, 1, KindRoot, {{EndPlayback}});
    AppendPage(*project_, TitleSet, 1, KindChapter, {{EndPlayback}});
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project_, dir_, &report)) << report;
  }
  // A fresh player on the disc, resting in its first menu.
  DvdState Start(DvdPlayer& player) {
    std::string error;
    EXPECT_TRUE(player.Open(dir_ / "VIDEO_TS", &error)) << error;
    return player.Run();
  }

  TempFolder dir_;
  std::unique_ptr<Project> project_;
};

TEST_F(ButtonDomains, AnotherTitleSetIsReachedThroughTheTitleMenu) {
  Build(true);
  for (int button : {1, 2, 3}) {  // root menu and chapter menu of title set 2; title 2
    SCOPED_TRACE(button);
    DvdPlayer player;
    DvdState top = Start(player);
    ASSERT_TRUE(top.ok) << Describe(top);
    ASSERT_EQ(top.domain, DvdDomain::VideoManagerMenu) << Describe(top);
    DvdState root = player.Press(1);
    ASSERT_TRUE(root.ok) << Describe(root);
    ASSERT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
    ASSERT_EQ(root.buttonCount, 5) << Describe(root);
    DvdState s = player.Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::VideoManagerMenu) << Describe(s);
    EXPECT_EQ(s.navSector, top.navSector) << Describe(s);
  }
}

TEST_F(ButtonDomains, WithoutATitleMenuSuchAButtonKeepsItsPage) {
  Build(false);
  DvdPlayer player;
  DvdState root = Start(player);
  ASSERT_TRUE(root.ok) << Describe(root);
  ASSERT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
  ASSERT_EQ(root.buttonCount, 5) << Describe(root);
  for (int button : {1, 2, 3}) {
    SCOPED_TRACE(button);
    DvdState s = player.Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::TitleSetMenu) << Describe(s);
    EXPECT_EQ(s.vts, 1) << Describe(s);
    EXPECT_EQ(s.navSector, root.navSector) << Describe(s);
  }
}

TEST_F(ButtonDomains, OwnTitleSetsMenusAndTitleAreReachedDirectly) {
  Build(true);
  DvdPlayer player;
  ASSERT_TRUE(Start(player).ok);
  DvdState chapters = player.Press(2);
  ASSERT_TRUE(chapters.ok) << Describe(chapters);
  ASSERT_EQ(chapters.domain, DvdDomain::TitleSetMenu) << Describe(chapters);
  ASSERT_EQ(chapters.buttonCount, 4) << Describe(chapters);
  DvdState root = player.Press(1);  // root menu of its own title set
  ASSERT_TRUE(root.ok) << Describe(root);
  EXPECT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
  EXPECT_EQ(root.vts, 1) << Describe(root);
  EXPECT_EQ(root.buttonCount, 5) << Describe(root);

  DvdPlayer again;
  ASSERT_TRUE(Start(again).ok);
  ASSERT_TRUE(again.Press(2).ok);
  DvdState title = again.Press(2);  // title 1 of the disc: the title set's own title
  ASSERT_TRUE(title.ok) << Describe(title);
  EXPECT_EQ(title.domain, DvdDomain::Title) << Describe(title);
  EXPECT_EQ(title.title, 1) << Describe(title);
}

TEST_F(ButtonDomains, TitleMenuButtonsForACurrentTitleSetKeepTheMenu) {
  Build(true);
  for (int button : {3, 4}) {
    SCOPED_TRACE(button);
    DvdPlayer player;
    DvdState top = Start(player);
    ASSERT_TRUE(top.ok) << Describe(top);
    DvdState s = player.Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::VideoManagerMenu) << Describe(s);
    EXPECT_EQ(s.navSector, top.navSector) << Describe(s);
  }
}

}  // namespace
}  // namespace brambling
