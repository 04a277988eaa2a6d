// Discs built by the build run and played by libdvdnav as a player would:
// a First Play page plays for its time and leaves as the main-feature
// settings say, a blind page jumps at once, every playback pattern's post
// command, and buttons of many command categories land where their
// commands say. libdvdread opens every disc, lsdvd lists its titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::TempFolder;

std::string Describe(const DvdState& s) { return test::DescribeState(s); }

// NAV packets of one domain before the first packet of another.
int LeadingPacketsIn(const DvdState& s, DvdDomain domain) {
  // Counting ends at the first packet from elsewhere. For menu, menu, title, menu and the menu
  // domain the result is 2.
  int n = 0;
  for (const auto& packet : s.navPackets) {
    if (packet.domain != domain) break;
    ++n;
  }
  return n;
}

// Counts the domain's packets wherever they occur: for menu, menu, title, menu it gives 3 where
// LeadingPacketsIn gives 2. Equal results mean that the player did not come back to the domain
// later.
int PacketsIn(const DvdState& s, DvdDomain domain) {
  return static_cast<int>(std::count_if(s.navPackets.begin(), s.navPackets.end(),
                                        [&](const DvdState::NavPacket& p) { return p.domain == domain; }));
}

// One built disc in its own folder, checked with libdvdread, and a player on it.
struct BuiltDisc {
  // Declared before the player so that it is destroyed after it: the player is gone before the
  // folder holding its disc.
  TempFolder dir;
  DvdPlayer player;
  std::string Folder() const { return dir / "VIDEO_TS"; }

  // Returns void because the ASSERT macros need it. A failing one leaves this function but not the
  // test that called it. `titleSets` is also the expected number of titles, since these discs hold
  // one title in each title set.
  void Build(Project& project, int titleSets) {
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(project, dir, &report)) << report;
    test::DvdReadFolder dvd(Folder());
    ASSERT_TRUE(dvd.opened());
    // IFO 0 is the video manager; title sets follow from 1, as in the loop below.
    ifo_handle_t* vmg = dvd.Ifo(0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->tt_srpt, nullptr);
    EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, titleSets);
    EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, titleSets);
    for (int v = 1; v <= titleSets; ++v) EXPECT_NE(dvd.Ifo(v), nullptr) << "VTS " << v;
    // Read after the IFOs have been opened, because opening them is what can bring up messages. A
    // single message fails the test even if all the handles are valid.
    for (const std::string& message : dvd.messages()) ADD_FAILURE() << "libdvdread: " << message;
    std::string error;
    ASSERT_TRUE(player.Open(Folder(), &error)) << error;
  }
};

// A test fills `project_` with pages, calls BuildAndOpen and then uses player(). GoogleTest makes
// a new fixture for each test, so pages do not carry over between tests; a test that builds
// several discs has to replace `project_` itself.
class DiscPlayback : public ::testing::Test {
 protected:
  DiscPlayback() : project_(NewProject()) {}
  // 2 s titles of two chapters.
  static std::unique_ptr<Project> NewProject() { return test::NewDriverProject(4, 2); }

  // A second call replaces the earlier disc together with its folder and player, so a reference
  // taken from player() before it no longer holds.
  void BuildAndOpen(int titleSets) {
    disc_ = std::make_unique<BuiltDisc>();
    disc_->Build(*project_, titleSets);
  }
  // Needs BuildAndOpen first: until then `disc_` is null.
  DvdPlayer& player() { return disc_->player; }
  std::string Folder() const { return disc_->Folder(); }

  std::unique_ptr<Project> project_;
  std::unique_ptr<BuiltDisc> disc_;
};

// --- First Play page and blind pages ----------------------------------------

TEST_F(DiscPlayback, FirstPlayPagePlaysForItsTimeThenLeavesByTheFirstPlaySetting) {
  struct Case {
    int displayIndex;  // shown for index + 1 seconds: two VOBUs a second
    // In the menu settings the low byte picks the menu, 1 for root and 2 for chapter, and the byte
    // above it counts the title set from 0. So 0x102 is the chapter menu of title set 2.
    int32_t firstPlaySetting;
    DvdDomain lands;
    int vts;
    // Compared when the disc lands in a title; the menu cases put 0 here.
    int title;
  };
  const Case cases[] = {
      {1, 0x00000001, DvdDomain::TitleSetMenu, 1, 0},  // show a menu: title set 1, root menu
      {0, 0x00000102, DvdDomain::TitleSetMenu, 2, 0},  // title set 2, chapter menu
      {2, 0x02000000, DvdDomain::Title, 2, 2},         // play title 2
  };
  for (const Case& c : cases) {
    // The trace prints the setting in decimal: 0x102 shows up as 258.
    SCOPED_TRACE(c.firstPlaySetting);
    // AppendPage adds to what is there, so without a new project the pages of the earlier cases
    // would end up on this disc too.
    project_ = NewProject();
    project_->firstPlaySetting = c.firstPlaySetting;
    // Commands count titles from 0 and the player counts them from 1: {PlayTitle, 1} plays title
    // 2.
    int page = AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 1}});
    // The top bit marks the page as the First Play page and the low bits hold the display index:
    // index 1 gives 0x80000001, a page shown for two seconds. The cast comes before the OR, which
    // then works on signed values.
    project_->pages[page].firstPlay = static_cast<int32_t>(0x80000000u) | c.displayIndex;
    AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {PlayTitle, 1}});
    AppendPage(*project_, TitleSet, 0, KindRoot, {{PlayVtsTitle}});
    AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}, {ChapterMenu, 1}});
    AppendPage(*project_, TitleSet, 1, KindChapter, {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}, {RootMenu, 1}});
    BuildAndOpen(2);

    DvdState s = player().Run();
    ASSERT_TRUE(s.ok) << Describe(s);
    // The page's VOBUs play through, with no still to wait on.
    EXPECT_EQ(LeadingPacketsIn(s, DvdDomain::VideoManagerMenu), 2 * (c.displayIndex + 1)) << Describe(s);
    // A VOBU starts with one NAV packet, so display index 1 means 2 * 2 = 4 packets. With the
    // leading count and the total both at 4, the video manager showed this page and nothing more.
    EXPECT_EQ(PacketsIn(s, DvdDomain::VideoManagerMenu), 2 * (c.displayIndex + 1)) << "the other page is not shown";
    EXPECT_EQ(s.stillFrames, 0);
    EXPECT_EQ(s.domain, c.lands) << Describe(s);
    EXPECT_EQ(s.vts, c.vts) << Describe(s);
    if (c.lands == DvdDomain::Title) {
      EXPECT_EQ(s.title, c.title) << Describe(s);
    } else {
      // A menu has no title to compare, so having buttons is the sign that a menu page was
      // reached.
      EXPECT_GT(s.buttonCount, 0) << Describe(s);
    }
  }
}

TEST_F(DiscPlayback, WithoutAFirstPlayPageTheDiscStartsWhereTheSettingSays) {
  project_->firstPlaySetting = 0x00000101;  // title set 2, root menu
  AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
  AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}, {EndPlayback}});
  BuildAndOpen(2);
  DvdState s = player().Run();
  ASSERT_TRUE(s.ok) << Describe(s);
  // The disc does have a title menu page, so a count of zero shows that First Play went past it to
  // the title set.
  EXPECT_EQ(PacketsIn(s, DvdDomain::VideoManagerMenu), 0) << Describe(s);
  EXPECT_EQ(s.domain, DvdDomain::TitleSetMenu);
  EXPECT_EQ(s.vts, 2);
  EXPECT_EQ(s.buttonCount, 4) << "two menu buttons and two link buttons";
}

TEST_F(DiscPlayback, BlindTitleMenuPageJumpsAtOnceByItsFirstButton) {
  // The two buttons lead to different titles. Landing in title 2 therefore shows that button 1 was
  // followed, and not button 2 or a plain start at title 1.
  int blind = AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 1}, {PlayTitle, 0}});
  project_->pages[blind].blind = 1;
  AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}});
  BuildAndOpen(2);
  DvdState s = player().Run();
  ASSERT_TRUE(s.ok) << Describe(s);
  EXPECT_EQ(PacketsIn(s, DvdDomain::VideoManagerMenu), 0) << "the blind page is never shown: " << Describe(s);
  EXPECT_EQ(s.domain, DvdDomain::Title);
  EXPECT_EQ(s.title, 2);
}

TEST_F(DiscPlayback, BlindRootMenuJumpsAtOnceByItsFirstButton) {
  // The way into the root menu: First Play rests on this page, and pressing its button 1 below
  // jumps to title set 1.
  AppendPage(*project_, TitleMenu, 0, KindRoot, {{RootMenu, 0}});
  // Chapter index 1 is part 2. Simply starting the title would give part 1, so the `part` check
  // below shows that this command was carried out.
  int blind = AppendPage(*project_, TitleSet, 0, KindRoot, {{PlayVtsChapter, 0, 1}, {EndPlayback}});
  project_->pages[blind].blind = 1;
  // A blind flag on a root page that is not the first one does nothing.
  int second = AppendPage(*project_, TitleSet, 0, KindRoot, {{EndPlayback}});
  project_->pages[second].blind = 1;
  BuildAndOpen(1);
  ASSERT_TRUE(player().Run().ok);
  DvdState s = player().Press(1);
  ASSERT_TRUE(s.ok) << Describe(s);
  // Not one packet from the title set's menus: the jump happens before the root page is shown.
  EXPECT_EQ(PacketsIn(s, DvdDomain::TitleSetMenu), 0) << Describe(s);
  EXPECT_EQ(s.domain, DvdDomain::Title);
  EXPECT_EQ(s.title, 1);
  EXPECT_EQ(s.part, 2);
}

// --- playback patterns ------------------------------------------------------

TEST_F(DiscPlayback, TitlesEndAsThePlaybackPatternSays) {
  enum class End { TitleMenu, RootMenu, Stop, Endless };
  struct Case {
    // The table has a regular form. Patterns 0 to 3 go on from title 1 to title 2, and 4 to 7 stay
    // with the title that was started. Within each four the endings come in the same order: title
    // menu, root menu, stop, repeat. Pattern 6, for example, plays title 1 and stops.
    int pattern;
    std::vector<int> titles;  // titles started, in order (a prefix for endless ones)
    End end;
    // The root menu belongs to the title that played last: title set 2 for pattern 1, title set 1
    // for pattern 5. The other cases leave it at 0 and do not read it.
    int rootMenuVts;
  };
  const Case cases[] = {
      {0, {1, 2}, End::TitleMenu, 0}, {1, {1, 2}, End::RootMenu, 2},
      {2, {1, 2}, End::Stop, 0},      {3, {1, 2, 1, 2}, End::Endless, 0},
      {4, {1}, End::TitleMenu, 0},    {5, {1}, End::RootMenu, 1},
      {6, {1}, End::Stop, 0},         {7, {1, 1, 1}, End::Endless, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.pattern));
    project_ = NewProject();
    project_->playbackPattern = c.pattern;
    AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {PlayTitle, 1}});
    AppendPage(*project_, TitleSet, 0, KindRoot, {{PlayVtsTitle}});
    AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}, {EndPlayback}});
    BuildAndOpen(2);
    DvdState menu = player().Run();
    ASSERT_TRUE(menu.ok) << Describe(menu);

    // `stopInTitle` is false so that the run goes on past the start of the title. Otherwise it
    // would come back there, as the plain presses in other tests do, and the post command would
    // not be reached.
    DvdState s = player().Press(1, /*stopInTitle=*/false, 4000);
    // Must be an ASSERT: std::equal below is given no end for `titleStarts` and would read past a
    // shorter list.
    ASSERT_GE(s.titleStarts.size(), c.titles.size()) << Describe(s);
    EXPECT_TRUE(std::equal(c.titles.begin(), c.titles.end(), s.titleStarts.begin())) << Describe(s);
    switch (c.end) {
      case End::TitleMenu:
        EXPECT_TRUE(s.ok) << Describe(s);
        // An exact count on top of the matching prefix: no further title started before the menu
        // came up.
        EXPECT_EQ(s.titleStarts.size(), c.titles.size()) << Describe(s);
        EXPECT_EQ(s.domain, DvdDomain::VideoManagerMenu) << Describe(s);
        // Compared with the page that Run rested on before the press, as the domain alone would
        // not tell one title menu page from another.
        EXPECT_EQ(s.navSector, menu.navSector) << "the title menu's page";
        break;
      case End::RootMenu:
        EXPECT_TRUE(s.ok) << Describe(s);
        EXPECT_EQ(s.titleStarts.size(), c.titles.size()) << Describe(s);
        EXPECT_EQ(s.domain, DvdDomain::TitleSetMenu) << Describe(s);
        EXPECT_EQ(s.vts, c.rootMenuVts) << Describe(s);
        break;
      case End::Stop:
        // A stop is reported by its own flag, so this case does not look at `ok`.
        EXPECT_TRUE(s.stopped) << Describe(s);
        EXPECT_EQ(s.titleStarts.size(), c.titles.size()) << Describe(s);
        break;
      case End::Endless:
        // An endless pattern neither rests nor stops, so both flags are false when the run ends.
        EXPECT_FALSE(s.ok) << "no menu ever comes back: " << Describe(s);
        EXPECT_FALSE(s.stopped) << Describe(s);
        // The state of a Press covers the packets since that press, so the title menu shown by Run
        // beforehand does not count here.
        EXPECT_EQ(PacketsIn(s, DvdDomain::VideoManagerMenu) + PacketsIn(s, DvdDomain::TitleSetMenu), 0);
        break;
    }
  }
}

TEST_F(DiscPlayback, TitleCountLimitsTheNextTitleChain) {
  // Less than the three title sets built below. Title 3 is on the disc and has its own button, but
  // the chain from title to title has to turn back after title 2.
  project_->titleCount = 2;
  AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {PlayTitle, 2}});
  for (int v = 0; v < 3; ++v) AppendPage(*project_, TitleSet, v, KindRoot, {{PlayVtsTitle}});
  project_->playbackPattern = 3;  // endless: titles 1, 2, then title 1 again
  BuildAndOpen(3);
  ASSERT_TRUE(player().Run().ok);
  DvdState s = player().Press(1, false, 4000);
  // Guards the four-element slice below, which would run past the end of a shorter list.
  ASSERT_GE(s.titleStarts.size(), 4u) << Describe(s);
  // A chain over all three titles would give 1, 2, 3, 1 instead.
  EXPECT_EQ(std::vector<int>(s.titleStarts.begin(), s.titleStarts.begin() + 4), (std::vector<int>{1, 2, 1, 2}));
}

// --- buttons of many categories ---------------------------------------------

class ButtonCategories : public DiscPlayback {
 protected:
  // Builds the disc and brings the player to page 1 of the title menu, where each test begins.
  // Button numbers follow the order of the lists below, with two link buttons after them. After a
  // fatal failure in here GoogleTest does not run the test body.
  void SetUp() override {
    // Title menu page 1.
    AppendPage(*project_, TitleMenu, 0, KindRoot,
               {{PlayTitle, 1},          // 1: title 2
                {RootMenu, 0},           // 2: title set 1's root menu
                {RootMenu, 1},           // 3: title set 2's root menu
                {ChapterMenu, 0},        // 4: title set 1's chapter menu
                {PageOrPgc, NextPage},   // 5: page 2
                {SelectAudio, 0, 0},     // 6: audio stream 1, no jump
                {SelectSubtitle, 1, 0},  // 7: subtitle stream 1, no jump
                {ButtonDisabled},        // 8: nothing happens
                {EndPlayback}});         // 9: stop
    // Title menu page 2.
    AppendPage(*project_, TitleMenu, 0, KindRoot,
               {{PageOrPgc, PreviousPage}, {PageOrPgc, ChosenPage, 0}, {TitleMenuOrVmgmPgc, 0}});
    // Title set 1: root menu, chapter menu.
    AppendPage(*project_, TitleSet, 0, KindRoot,
               {{PlayVtsChapter, 0, 1}, {TitleMenuOrVmgmPgc, 0}, {ChapterMenu, 0}, {PlayVtsTitle}});
    // Two menu buttons and two links make 4, against 4 + 2 = 6 on the root menu. The tests
    // recognise the pages by these counts.
    AppendPage(*project_, TitleSet, 0, KindChapter, {{PlayVtsChapter, 0, 0}, {RootMenu, 0}});
    // Title set 2: root menu.
    AppendPage(*project_, TitleSet, 1, KindRoot, {{PlayVtsTitle}, {TitleMenuOrVmgmPgc, 0}});
    BuildAndOpen(2);
    top_ = player().Run();
    ASSERT_TRUE(top_.ok) << Describe(top_);
    ASSERT_EQ(top_.domain, DvdDomain::VideoManagerMenu);
    ASSERT_EQ(top_.buttonCount, 11) << "nine menu buttons and two link buttons";
  }
  // Page 1 of the title menu as it first came to rest. Its NAV sector is the reference for "back
  // on page 1" and "still on page 1".
  DvdState top_;
};

TEST_F(ButtonCategories, TitleAndMenuJumpsLandWhereTheCommandSays) {
  DvdState title = player().Press(1);
  ASSERT_TRUE(title.ok) << Describe(title);
  EXPECT_EQ(title.domain, DvdDomain::Title);
  EXPECT_EQ(title.title, 2);
  EXPECT_EQ(title.part, 1);

  struct Case {
    int button;
    int vts;
    // The count alone is not enough: buttons 3 and 4 both lead to pages with 4 buttons, and `vts`
    // separates those.
    int buttons;  // identifies the page
  };
  for (const Case& c : {Case{2, 1, 6}, Case{3, 2, 4}, Case{4, 1, 4}}) {
    SCOPED_TRACE(c.button);
    // The fixture's player is inside title 2 by now, so each case opens the same disc again and
    // starts from the title menu. This local hides the player() method.
    DvdPlayer player;
    ASSERT_TRUE(player.Open(Folder(), nullptr));
    ASSERT_TRUE(player.Run().ok);
    DvdState s = player.Press(c.button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::TitleSetMenu) << Describe(s);
    EXPECT_EQ(s.vts, c.vts) << Describe(s);
    EXPECT_EQ(s.buttonCount, c.buttons) << Describe(s);
  }
}

TEST_F(ButtonCategories, TitleSetMenuButtonsPlayChaptersAndGoToOtherMenus) {
  DvdState root = player().Press(2);
  ASSERT_TRUE(root.ok) << Describe(root);
  // Each press here acts on the page the previous one opened, so the order matters: root menu,
  // chapter menu, back to the root menu, and then its button 1.
  DvdState chapters = player().Press(3);  // chapter menu of the same title set
  ASSERT_TRUE(chapters.ok) << Describe(chapters);
  EXPECT_EQ(chapters.domain, DvdDomain::TitleSetMenu);
  EXPECT_NE(chapters.navSector, root.navSector);
  EXPECT_EQ(chapters.buttonCount, 4);
  DvdState back = player().Press(2);  // root menu
  ASSERT_TRUE(back.ok) << Describe(back);
  EXPECT_EQ(back.navSector, root.navSector);

  // Command index 1 is chapter 2. The press works on the root menu because the step before came
  // back to it.
  DvdState chapter2 = player().Press(1);  // chapter 2 of title 1
  ASSERT_TRUE(chapter2.ok) << Describe(chapter2);
  EXPECT_EQ(chapter2.domain, DvdDomain::Title);
  EXPECT_EQ(chapter2.title, 1);
  EXPECT_EQ(chapter2.part, 2);

  // The first player has left the menus for the title, so the way back to the title menu is tried
  // on a second one.
  DvdPlayer player;
  ASSERT_TRUE(player.Open(Folder(), nullptr));
  ASSERT_TRUE(player.Run().ok);
  ASSERT_TRUE(player.Press(2).ok);
  // The same number on a different page: the first press of 2 opened title set 1's root menu, and
  // this one is that menu's second button.
  DvdState titleMenu = player.Press(2);  // the title menu
  ASSERT_TRUE(titleMenu.ok) << Describe(titleMenu);
  EXPECT_EQ(titleMenu.domain, DvdDomain::VideoManagerMenu);
  EXPECT_EQ(titleMenu.navSector, top_.navSector);
}

TEST_F(ButtonCategories, PageButtonsStepAndChooseAmongTheMenusPages) {
  DvdState second = player().Press(5);
  ASSERT_TRUE(second.ok) << Describe(second);
  EXPECT_EQ(second.domain, DvdDomain::VideoManagerMenu);
  EXPECT_NE(second.navSector, top_.navSector);
  // Three menu buttons and two links, so on this page the links are 4 and 5.
  EXPECT_EQ(second.buttonCount, 5);
  for (int button : {1, 2, 3}) {  // previous page, page 1, the title menu
    SCOPED_TRACE(button);
    DvdState s = player().Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.navSector, top_.navSector) << Describe(s);
    // Goes back to page 2 for the next round and, after the last one, for the press that follows
    // the loop. There button 5 is the second link, not page 1's button of the same number.
    ASSERT_TRUE(player().Press(5).ok);
  }
  // The link buttons of the last page: "next" stays on it.
  DvdState next = player().Press(5);
  ASSERT_TRUE(next.ok) << Describe(next);
  EXPECT_EQ(next.navSector, second.navSector);
}

TEST_F(ButtonCategories, StreamSelectionsAndADisabledButtonKeepTheMenu) {
  // One player can take all three in turn because none of them leaves the page; a jump would spoil
  // the presses after it.
  for (int button : {6, 7, 8}) {
    SCOPED_TRACE(button);
    DvdState s = player().Press(button);
    ASSERT_TRUE(s.ok) << Describe(s);
    EXPECT_EQ(s.domain, DvdDomain::VideoManagerMenu);
    EXPECT_EQ(s.navSector, top_.navSector) << Describe(s);
    // The same sector could also come from leaving and returning. No packet from a title or a
    // title set menu rules that out.
    EXPECT_EQ(PacketsIn(s, DvdDomain::Title) + PacketsIn(s, DvdDomain::TitleSetMenu), 0);
  }
}

TEST_F(ButtonCategories, EndPlaybackStops) {
  // The flag for a stop is what counts here; `ok` is left unchecked, as in the stopping playback
  // patterns.
  DvdState s = player().Press(9);
  EXPECT_TRUE(s.stopped) << Describe(s);
}

// --- lsdvd --------------------------------------------------------------------

TEST_F(DiscPlayback, LsdvdListsEveryTitleWithItsChaptersAndLength) {
  // Both numbers work out as half seconds: 6 make 3 s, cut every 2 into three chapters, just as 4
  // and 2 give two chapters in 2 s.
  project_ = test::NewDriverProject(6, 2);  // 3 s in chapters of 1 s
  AppendPage(*project_, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
  // Title set 3 is the one with a menu page, yet titles 1 and 2 must be listed as well.
  AppendPage(*project_, TitleSet, 2, KindRoot, {{PlayVtsTitle}});
  BuildAndOpen(3);
  // The error output is not folded in here, so the check below prints `err`.
  test::CommandResult listed = test::RunCommand("lsdvd " + test::ShellQuote(Folder()));
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  for (const char* title : {"01", "02", "03"})
    EXPECT_NE(listed.out.find(std::string("Title: ") + title + ", Length: 00:00:03.000 Chapters: 03"),
              std::string::npos)
        << listed.out;
  // The loop above would not notice a surplus title, so the next number must be absent.
  EXPECT_EQ(listed.out.find("Title: 04"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace brambling
