// Button jumps that a player allows only from some domains, played by
// libdvdnav: a title-set menu cannot jump into another title set's menu or
// title by itself, and the title menu has no "current title set". The build
// sends a title-set menu's button into another title set through a crossing
// chain of the video manager's menu domain, with or without a title menu;
// the title menu's "current title set" buttons keep their page. No button
// stops the player.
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

// A disc of two title sets, every page with the two link buttons after its
// menu buttons.
// Title menu (5 menu buttons): 1 root menu of title set 1, 2 chapter menu of
// title set 1, 3 "VTS title 1", 4 "VTS title 1 chapter 2" (the title menu
// has no current title set), 5 root menu of title set 2.
// Title set 1 root menu (5): 1 root menu of title set 2, 2 chapter menu of
// title set 2, 3 title 2 of the disc, 4 the title menu, 5 its own chapter
// menu.
// Title set 1 chapter menu (2): 1 root menu of its own title set, 2 title 1
// of the disc, its own title.
// Title set 2 root menu (3): 1 root menu of title set 1, 2 title 1 of the
// disc, 3 chapter menu of title set 1. Title set 2 chapter menu (2): 1 root
// menu of title set 1, 2 end.
class ButtonDomains : public ::testing::Test {
 protected:
  void Build(bool withTitleMenu) {
    project_ = test::NewDriverProject(4, 2);
    if (withTitleMenu) {
      AppendPage(*project_, TitleMenu, 0, KindRoot,
                 {{RootMenu, 0}, {ChapterMenu, 0}, {PlayVtsTitle, 0}, {PlayVtsChapter, 0, 1}, {RootMenu, 1}});
    } else {
      project_->firstPlaySetting = 1;  // First Play shows title set 1's root menu
    }
    AppendPage(*project_, TitleSet, 0, KindRoot,
               {{RootMenu, 1}, {ChapterMenu, 1}, {PlayTitle, 1}, {TitleMenuOrVmgmPgc, 0}, {ChapterMenu, 0}});
    AppendPage(*project_, TitleSet, 0, KindChapter, {{RootMenu, 0}, {PlayTitle, 0}});
    AppendPage(*project_, TitleSet, 1, KindRoot, {{RootMenu, 0}, {PlayTitle, 0}, {ChapterMenu, 0}});
    AppendPage(*project_, TitleSet, 1, KindChapter, {{RootMenu, 0}, {EndPlayback}});
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project_, dir_, &report)) << report;
  }
  // A fresh player on the disc, resting in its first menu.
  DvdState Start(DvdPlayer& player) {
    std::string error;
    EXPECT_TRUE(player.Open(dir_ / "VIDEO_TS", &error)) << error;
    return player.Run();
  }
  // A fresh player resting in title set 1's root menu.
  DvdState StartInRootMenu(DvdPlayer& player, bool withTitleMenu) {
    DvdState s = Start(player);
    if (withTitleMenu && s.ok) s = player.Press(1);
    return s;
  }

  TempFolder dir_;
  std::unique_ptr<Project> project_;
};

// The menus' button counts with the two link buttons: they tell the pages
// apart.
constexpr int kTitleSet1RootButtons = 7, kTitleSet1ChapterButtons = 4;
constexpr int kTitleSet2RootButtons = 5, kTitleSet2ChapterButtons = 4;

TEST_F(ButtonDomains, AnotherTitleSetsMenusAndTitleAreReachedAndBack) {
  for (bool withTitleMenu : {true, false}) {
    SCOPED_TRACE(withTitleMenu ? "with a title menu" : "without a title menu");
    Build(withTitleMenu);
    struct Case {
      const char* what;
      int button;
      DvdDomain domain;
      int vts, buttons, title;
    } cases[] = {
        {"root menu of title set 2", 1, DvdDomain::TitleSetMenu, 2, kTitleSet2RootButtons, 0},
        {"chapter menu of title set 2", 2, DvdDomain::TitleSetMenu, 2, kTitleSet2ChapterButtons, 0},
        {"title 2", 3, DvdDomain::Title, 2, 0, 2},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      DvdPlayer player;
      const DvdState root = StartInRootMenu(player, withTitleMenu);
      ASSERT_TRUE(root.ok) << Describe(root);
      ASSERT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
      ASSERT_EQ(root.buttonCount, kTitleSet1RootButtons) << Describe(root);
      const DvdState s = player.Press(c.button);
      ASSERT_TRUE(s.ok) << Describe(s);
      EXPECT_EQ(s.domain, c.domain) << Describe(s);
      EXPECT_EQ(s.vts, c.vts) << Describe(s);
      if (c.domain == DvdDomain::Title) {
        EXPECT_EQ(s.title, c.title) << Describe(s);
        EXPECT_EQ(s.part, 1) << Describe(s);
        continue;
      }
      EXPECT_EQ(s.buttonCount, c.buttons) << Describe(s);
      // And back: title set 2's menus reach title set 1's root and chapter
      // menus.
      const DvdState back = player.Press(1);
      ASSERT_TRUE(back.ok) << Describe(back);
      EXPECT_EQ(back.domain, DvdDomain::TitleSetMenu) << Describe(back);
      EXPECT_EQ(back.vts, 1) << Describe(back);
      EXPECT_EQ(back.navSector, root.navSector) << Describe(back);
      if (c.button == 1) {
        ASSERT_TRUE(player.Press(1).ok);  // to title set 2's root menu again
        const DvdState chapters = player.Press(3);
        ASSERT_TRUE(chapters.ok) << Describe(chapters);
        EXPECT_EQ(chapters.vts, 1) << Describe(chapters);
        EXPECT_EQ(chapters.buttonCount, kTitleSet1ChapterButtons) << Describe(chapters);
      }
    }
  }
}

TEST_F(ButtonDomains, ATitleSetMenuPlaysATitleOfAnotherTitleSet) {
  for (bool withTitleMenu : {true, false}) {
    SCOPED_TRACE(withTitleMenu ? "with a title menu" : "without a title menu");
    Build(withTitleMenu);
    DvdPlayer player;
    ASSERT_TRUE(StartInRootMenu(player, withTitleMenu).ok);
    const DvdState other = player.Press(1);  // title set 2's root menu
    ASSERT_TRUE(other.ok) << Describe(other);
    ASSERT_EQ(other.vts, 2) << Describe(other);
    const DvdState title = player.Press(2);  // title 1 of the disc
    ASSERT_TRUE(title.ok) << Describe(title);
    EXPECT_EQ(title.domain, DvdDomain::Title) << Describe(title);
    EXPECT_EQ(title.vts, 1) << Describe(title);
    EXPECT_EQ(title.title, 1) << Describe(title);
  }
}

// The title menu still shows as ever when a button opens it, also with the
// crossing chains after its own chains in the video manager's menu domain.
TEST_F(ButtonDomains, TheTitleMenuShowsAsEverWhenItsButtonOpensIt) {
  Build(true);
  DvdPlayer player;
  const DvdState top = Start(player);
  ASSERT_TRUE(top.ok) << Describe(top);
  ASSERT_EQ(top.domain, DvdDomain::VideoManagerMenu) << Describe(top);
  ASSERT_TRUE(player.Press(1).ok);
  const DvdState again = player.Press(4);
  ASSERT_TRUE(again.ok) << Describe(again);
  EXPECT_EQ(again.domain, DvdDomain::VideoManagerMenu) << Describe(again);
  EXPECT_EQ(again.navSector, top.navSector) << Describe(again);
  EXPECT_EQ(again.buttonCount, top.buttonCount) << Describe(again);
  EXPECT_EQ(again.highlighted, 1) << Describe(again);
  // Its own button into title set 2 still works from there.
  const DvdState other = player.Press(5);
  ASSERT_TRUE(other.ok) << Describe(other);
  EXPECT_EQ(other.vts, 2) << Describe(other);
  EXPECT_EQ(other.buttonCount, kTitleSet2RootButtons) << Describe(other);
}

TEST_F(ButtonDomains, OwnTitleSetsMenusAndTitleAreReachedDirectly) {
  Build(true);
  DvdPlayer player;
  ASSERT_TRUE(Start(player).ok);
  DvdState chapters = player.Press(2);
  ASSERT_TRUE(chapters.ok) << Describe(chapters);
  ASSERT_EQ(chapters.domain, DvdDomain::TitleSetMenu) << Describe(chapters);
  ASSERT_EQ(chapters.buttonCount, kTitleSet1ChapterButtons) << Describe(chapters);
  DvdState root = player.Press(1);  // root menu of its own title set
  ASSERT_TRUE(root.ok) << Describe(root);
  EXPECT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
  EXPECT_EQ(root.vts, 1) << Describe(root);
  EXPECT_EQ(root.buttonCount, kTitleSet1RootButtons) << Describe(root);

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
