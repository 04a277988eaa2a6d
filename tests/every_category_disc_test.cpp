// Every command category from the title menu, from title set 1's root menu
// and from title set 2's chapter menu of a two-title-set disc, played by
// libdvdnav: each button lands where its category says, or stays on its
// page and the check before the build says so. No button stops or aborts
// the player except "end playback".
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_check.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::Ending;
using test::TempFolder;
using test::TestButton;

// Where a button lands: a menu page (domain, title set, its button count,
// which tells the pages apart), a title and chapter, the page itself (and
// the check says why), or the end of playback.
struct Landing {
  enum Kind { Menu, Title, Stays, Ends } kind;
  DvdDomain domain = DvdDomain::None;
  int vts = 0;
  int value = 0;  // Menu: button count; Title: title
  int part = 0;
};
Landing Menu(DvdDomain domain, int vts, int buttons) { return {Landing::Menu, domain, vts, buttons}; }
Landing PlaysTitle(int vts, int title, int part) { return {Landing::Title, DvdDomain::Title, vts, title, part}; }
const Landing kStays{Landing::Stays};
const Landing kEnds{Landing::Ends};

struct ButtonCase {
  TestButton button;
  Landing landing;
};

// Button counts with the two link buttons of every page.
constexpr int kTitleMenuButtons = 19, kRootButtons = 18, kChapterButtons = 3;
constexpr int kOtherRootButtons = 4, kOtherChapterButtons = 18;

const Landing kTitleMenu = Menu(DvdDomain::VideoManagerMenu, 0, kTitleMenuButtons);
const Landing kRoot1 = Menu(DvdDomain::TitleSetMenu, 1, kRootButtons);
const Landing kChapter1 = Menu(DvdDomain::TitleSetMenu, 1, kChapterButtons);
const Landing kRoot2 = Menu(DvdDomain::TitleSetMenu, 2, kOtherRootButtons);
const Landing kChapter2 = Menu(DvdDomain::TitleSetMenu, 2, kOtherChapterButtons);

// The title menu; its button 17 opens title set 1's root menu.
const ButtonCase kTitleMenuCases[] = {
    {{PlayTitle, 1}, PlaysTitle(2, 2, 1)},
    {{PlayVtsTitle, 0}, kStays},  // the title menu has no title set of its own
    {{PlayVtsChapter, 0, 1}, kStays},
    {{GoFirstPlay}, kTitleMenu},  // First Play shows the title menu
    {{TitleMenuOrVmgmPgc, 0}, kTitleMenu},
    {{RootMenu, 1}, kRoot2},
    {{ChapterMenu, 0}, kChapter1},
    {{AudioMenu, 0}, kStays},     // no audio menu
    {{SubtitleMenu, 1}, kStays},  // no subtitle menu
    {{AngleMenu, 0}, kStays},     // no angle menu
    {{PageOrPgc, NextPage}, kTitleMenu},
    {{SelectAudio, 1, 0}, kTitleMenu},
    {{SelectSubtitle, 1, 3}, kStays},  // chain 3: the title menu has chains 1 and 2
    {{SelectAngle, 1, 2}, kTitleMenu},
    {{ButtonDisabled}, kTitleMenu},
    {{EndPlayback}, kEnds},
};
// Title set 1's root menu; its button 7 opens title set 2's chapter menu.
const ButtonCase kRootCases[] = {
    {{PlayTitle, 1}, PlaysTitle(2, 2, 1)},  // through the video manager
    {{PlayVtsTitle, 0}, PlaysTitle(1, 1, 1)},
    {{PlayVtsChapter, 0, 1}, PlaysTitle(1, 1, 2)},
    {{GoFirstPlay}, kTitleMenu},
    {{TitleMenuOrVmgmPgc, 0}, kTitleMenu},
    {{RootMenu, 1}, kRoot2},
    {{ChapterMenu, 1}, kChapter2},
    {{AudioMenu, 1}, kStays},
    {{SubtitleMenu, 0}, kStays},
    {{AngleMenu, 2}, kStays},  // title set 3 is not built
    {{PageOrPgc, ChosenPgc, 1}, kChapter1},
    {{SelectAudio, 2, 9}, kStays},  // the selection only: no chain 9
    {{SelectSubtitle, 0, 0}, kRoot1},
    {{SelectAngle, 0, 2}, kChapter1},
    {{ButtonDisabled}, kRoot1},
    {{EndPlayback}, kEnds},
};
// Title set 2's chapter menu.
const ButtonCase kChapterCases[] = {
    {{PlayTitle, 0}, PlaysTitle(1, 1, 1)},
    {{PlayVtsTitle, 1}, kStays},  // one title per title set
    {{PlayVtsChapter, 0, 0}, PlaysTitle(2, 2, 1)},
    {{GoFirstPlay}, kTitleMenu},
    {{TitleMenuOrVmgmPgc, 2}, kTitleMenu},  // chain 2: the title menu's page
    {{RootMenu, 0}, kRoot1},
    {{ChapterMenu, 0}, kChapter1},
    {{AudioMenu, 0}, kStays},
    {{SubtitleMenu, 1}, kStays},
    {{AngleMenu, 1}, kStays},
    {{PageOrPgc, PreviousPage}, kChapter2},  // the menu's first page
    {{SelectAudio, 0, 1}, kRoot2},           // then chain 1: title set 2's root page
    {{SelectSubtitle, 2, 0}, kChapter2},
    {{SelectAngle, 0, 5}, kStays},
    {{ButtonDisabled}, kChapter2},
    {{EndPlayback}, kEnds},
};

template <std::size_t N>
std::vector<TestButton> ButtonsOf(const ButtonCase (&cases)[N]) {
  std::vector<TestButton> buttons;
  for (const ButtonCase& c : cases) buttons.push_back(c.button);
  return buttons;
}

int AppendPageOf(Project& project, int domain, int vtsIndex, int kind, const std::vector<TestButton>& buttons) {
  const int page = test::AppendPage(project, domain, vtsIndex, kind, {{EndPlayback}});
  project.pages[page].menuButtonCount = static_cast<int32_t>(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SlotCommand& c = project.slotCommand[MenuButtonSlot(project, page, static_cast<int>(i))];
    c = SlotCommand{};
    c.category = buttons[i].category;
    c.parameter1 = buttons[i].parameter1;
    c.parameter2 = buttons[i].parameter2;
  }
  return page;
}

TEST(EveryCategory, LandsWhereItSaysOrStaysWithAFinding) {
  auto project = test::NewDriverProject(4, 2);
  std::vector<TestButton> top = ButtonsOf(kTitleMenuCases);
  top.push_back({RootMenu, 0});
  const int titleMenuPage = AppendPageOf(*project, TitleMenu, 0, KindRoot, top);
  const int rootPage = AppendPageOf(*project, TitleSet, 0, KindRoot, ButtonsOf(kRootCases));
  test::AppendPage(*project, TitleSet, 0, KindChapter, {{RootMenu, 0}});
  test::AppendPage(*project, TitleSet, 1, KindRoot, {{ChapterMenu, 1}, {RootMenu, 0}});
  const int chapterPage = AppendPageOf(*project, TitleSet, 1, KindChapter, ButtonsOf(kChapterCases));

  TempFolder dir;
  std::optional<HostContext> host = HostContext::Create(dir.path());
  ASSERT_TRUE(host.has_value());
  CheckOptions options;
  options.jpegModulePath = BRAMBLING_BL_EXT;
  const std::vector<CheckFinding> findings = CheckProject(*project, *host, options);
  auto buttonFinding = [&](int page, int index) {
    for (const CheckFinding& f : findings)
      if (f.page == page && f.item == FindingItem::MenuButton && f.index == index && f.changesButton) return true;
    return false;
  };
  std::string report;
  ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << report;

  struct PageCases {
    const char* name;
    int page;
    std::vector<int> path;
    const ButtonCase* cases;
  } pages[] = {
      {"title menu", titleMenuPage, {}, kTitleMenuCases},
      {"title set 1 root menu", rootPage, {17}, kRootCases},
      {"title set 2 chapter menu", chapterPage, {17, 7}, kChapterCases},
  };
  for (const PageCases& page : pages) {
    SCOPED_TRACE(page.name);
    for (int i = 0; i < 16; ++i) {
      const ButtonCase& c = page.cases[i];
      SCOPED_TRACE("button " + std::to_string(i + 1) + ", category " + std::to_string(c.button.category));
      const test::PressLanding r = test::PressInChild(dir / "VIDEO_TS", page.path, i + 1);
      EXPECT_EQ(buttonFinding(page.page, i), c.landing.kind == Landing::Stays) << test::DescribeLanding(r);
      if (c.landing.kind == Landing::Ends) {
        EXPECT_EQ(r.ending, Ending::Stops) << test::DescribeLanding(r);
        continue;
      }
      ASSERT_EQ(r.ending, Ending::Rests) << test::DescribeLanding(r);
      switch (c.landing.kind) {
        case Landing::Stays: EXPECT_EQ(r.navSector, r.navSectorBefore) << test::DescribeLanding(r); break;
        case Landing::Menu:
          EXPECT_EQ(r.domain, c.landing.domain) << test::DescribeLanding(r);
          // The title set of the video manager's menus is the one opened last.
          if (c.landing.domain == DvdDomain::TitleSetMenu) {
            EXPECT_EQ(r.vts, c.landing.vts) << test::DescribeLanding(r);
          }
          EXPECT_EQ(r.buttons, c.landing.value) << test::DescribeLanding(r);
          break;
        case Landing::Title:
          EXPECT_EQ(r.domain, DvdDomain::Title) << test::DescribeLanding(r);
          EXPECT_EQ(r.vts, c.landing.vts) << test::DescribeLanding(r);
          EXPECT_EQ(r.title, c.landing.value) << test::DescribeLanding(r);
          EXPECT_EQ(r.part, c.landing.part) << test::DescribeLanding(r);
          break;
        default: break;
      }
    }
  }
}

}  // namespace
}  // namespace brambling
