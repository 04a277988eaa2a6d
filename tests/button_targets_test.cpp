// What the disc will have for a project (titles, chapters, menus, program
// chains), and the compiled button commands that name something it will
// not have: those keep their page instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "disc/vts_information.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "support/command_bytes.h"

namespace brambling {
namespace {

using test::Command;
using test::Hex;

static_assert(kMaxTitleChapters == kMaxTitlePrograms, "every program of a title is a chapter");

// One page of a test project. vtsIndex counts from 0, so title set 1 is written as 0; firstPlay
// may be left out of the braces and is then false.
struct PageShape {
  int domain, vtsIndex, kind;
  bool firstPlay = false;
};

// Builds a project whose page indexes follow the order of the list, which the tests rely on when
// they address a page by number. The default length 4 and interval 2 give a main feature of two
// chapters. Each page gets one menu button, so its first menu slot is the one a test fills.
std::unique_ptr<Project> StoreOf(std::initializer_list<PageShape> pages, int length = 4, int interval = 2) {
  auto project = NewZeroedProject();
  for (const PageShape& shape : pages) {
    MenuPage& page = project->pages[project->pageCount++];
    page.domain = shape.domain;
    page.vtsIndex = shape.vtsIndex;
    page.kind = shape.kind;
    page.menuButtonCount = 1;
    // The First Play mark is the top bit of a signed 32-bit field, hence the unsigned literal and
    // the cast.
    if (shape.firstPlay) page.firstPlay = static_cast<int32_t>(0x80000000u);
  }
  project->mainFeatureLength = length;
  project->chapterInterval = interval;
  return project;
}

// Builds the expected menu mask: bit k stands for menu kind k. The result has eight bits, so a
// kind must lie in 0..7 to leave a mark.
uint8_t Kinds(std::initializer_list<int> kinds) {
  uint8_t bits = 0;
  for (int k : kinds) bits |= static_cast<uint8_t>(1 << k);
  return bits;
}

// The number of title sets comes from the highest one that has a page, and is at least 1: pages in
// title sets 1 and 3 give 3, with title set 2 counted but empty. The video manager has one chain
// more than it has title-menu pages, so two pages give 3. A First Play page counts as a chain but
// does not make a title menu.
TEST(DiscTargets, CountsWhatTheBuildWrites) {
  struct Case {
    const char* what;
    std::unique_ptr<Project> project;
    int titleSets, videoManagerChains;
    bool titleMenu;
    // Title sets 1, 2, 3 and 99: pages and menu kinds.
    int chains[4];
    // Masks made by Kinds. A page of an unknown kind still adds a chain but sets no bit: title set
    // 3 below has pages of kind KindAudio and 7, so it has 2 chains and the audio bit alone.
    uint8_t kinds[4];
  } cases[] = {
      {"no pages: one title set without menus", StoreOf({}), 1, 1, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"a title menu of two pages",
       StoreOf({{TitleMenu, 0, KindRoot}, {TitleMenu, 0, KindRoot}}),
       1,
       3,
       true,
       {0, 0, 0, 0},
       {0, 0, 0, 0}},
      {"the only title-menu page is the First Play page: a chain but no title menu",
       StoreOf({{TitleMenu, 0, KindRoot, true}, {TitleSet, 0, KindRoot}}),
       1,
       2,
       false,
       {1, 0, 0, 0},
       {Kinds({KindRoot}), 0, 0, 0}},
      {"title sets 1 and 3: title set 2 is built without menus",
       StoreOf({{TitleMenu, 0, KindRoot, true},
                {TitleMenu, 0, KindRoot},
                {TitleSet, 0, KindRoot},
                {TitleSet, 0, KindChapter},
                {TitleSet, 0, KindChapter},
                {TitleSet, 2, KindAudio},
                {TitleSet, 2, 7}}),
       3,
       3,
       true,
       {3, 0, 2, 0},
       {Kinds({KindRoot, KindChapter}), 0, Kinds({KindAudio}), 0}},
      {"an index past the last title set is title set 99",
       StoreOf({{TitleSet, 1, KindSubtitle}, {TitleSet, 150, KindAngle}}),
       99,
       1,
       false,
       {0, 1, 0, 1},
       {0, Kinds({KindSubtitle}), 0, Kinds({KindAngle})}},
  };
  // By reference, because a Case owns its project through a unique_ptr and cannot be copied.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DiscTargets disc = DiscTargetsOf(*c.project);
    EXPECT_EQ(disc.titleSetCount, c.titleSets);
    EXPECT_EQ(disc.titlesPerTitleSet, 1);
    EXPECT_EQ(disc.videoManagerChains, c.videoManagerChains);
    EXPECT_EQ(disc.titleMenu, c.titleMenu);
    // Both arrays are indexed by title set number, counted from 1, unlike the pages' vtsIndex,
    // which counts from 0.
    const int sets[4] = {1, 2, 3, 99};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(disc.menuChains[sets[i]], c.chains[i]) << "title set " << sets[i];
      EXPECT_EQ(disc.menuKinds[sets[i]], c.kinds[i]) << "title set " << sets[i];
    }
  }
}

// The chapter count is the length divided by the interval, rounded up: 5 / 2 gives 3. An interval
// below 1 works as 1, so 7 / -2 gives 7; a length of 0 or less gives no chapters; 120 / 1 is cut
// to 99, while 198 / 2 reaches 99 exactly.
TEST(DiscTargets, ChaptersAreTheMainFeaturesCellsUpTo99) {
  struct Case {
    int length, interval, chapters;
  } cases[] = {{4, 2, 2}, {5, 2, 3},  {1, 4, 1},    {0, 1, 0},   {-3, 1, 0},
               {7, 0, 7}, {7, -2, 7}, {120, 1, 99}, {198, 2, 99}};
  for (const Case& c : cases) {
    auto project = StoreOf({}, c.length, c.interval);
    EXPECT_EQ(DiscTargetsOf(*project).chapterLimit, c.chapters) << c.length << " / " << c.interval;
  }
}

// Title menu of two pages (chains 2, 3); title set 1 with a root page and
// a chapter page (chains 1, 2); title set 3 with an audio page; a main
// feature of two chapters. Compiled from title-menu page 2 (G = 3) and from
// title set 1's chapter page (G = 2).
TEST(CompileButtonCommands, JumpsToWhatTheDiscLacksKeepThePage) {
  // The order fixes the numbers used below. Title-menu pages 0 and 1 become chains 2 and 3, since
  // chain 1 is the next-title chain; a title set's chains start at 1, so pages 2 and 3 become
  // chains 1 and 2 of title set 1.
  auto project = StoreOf({{TitleMenu, 0, KindRoot},
                          {TitleMenu, 0, KindRoot},
                          {TitleSet, 0, KindRoot},
                          {TitleSet, 0, KindChapter},
                          {TitleSet, 2, KindAudio}});
  constexpr int kTitleMenuPage = 1, kTitleSetPage = 3;
  // Keeping the page is a link to the page's own chain, whose number is the last byte. It
  // therefore differs by page: 3 here, 2 for the title set's chapter page.
  const char* kStayTitleMenu = "20 04 00 00 00 00 00 03";
  const char* kStayTitleSet = "20 04 00 00 00 00 00 02";
  // Most parameters count from 0, so PlayTitle with 2 is title 3. The chain numbers of
  // TitleMenuOrVmgmPgc and of the stream selections count from 1, and 0 there means the title menu
  // or no jump. The rows for 256 check that a number is compared before it is narrowed to a byte,
  // where 256 would become 0. In the selections without a jump, the button number sits in the
  // upper six bits of the seventh byte: button 1 gives 1 * 4 = 04.
  struct Case {
    const char* what;
    int page;
    SlotCommand command;
    const char* bytes;
  } cases[] = {
      // Titles of the disc: one per title set built, 1..3.
      {"title 3", kTitleMenuPage, Command(PlayTitle, 2, 0), "30 02 00 00 00 03 00 00"},
      {"title 4", kTitleMenuPage, Command(PlayTitle, 3, 0), kStayTitleMenu},
      {"title 99", kTitleMenuPage, Command(PlayTitle, 98, 0), kStayTitleMenu},
      {"title 256 (byte 0)", kTitleMenuPage, Command(PlayTitle, 255, 0), kStayTitleMenu},
      {"own title from the title set", kTitleSetPage, Command(PlayTitle, 0, 0), "30 03 00 00 00 01 00 00"},
      // Each title set has one title of two chapters.
      {"title set title 1", kTitleSetPage, Command(PlayVtsTitle, 0, 0), "30 03 00 00 00 01 00 00"},
      {"title set title 2", kTitleSetPage, Command(PlayVtsTitle, 1, 0), kStayTitleSet},
      {"chapter 2", kTitleSetPage, Command(PlayVtsChapter, 0, 1), "30 05 00 02 00 01 00 00"},
      {"chapter 3", kTitleSetPage, Command(PlayVtsChapter, 0, 2), kStayTitleSet},
      {"chapter 1 of title 2", kTitleSetPage, Command(PlayVtsChapter, 1, 0), kStayTitleSet},
      // Video manager menu chains 1..3; the title menu.
      {"title menu", kTitleSetPage, Command(TitleMenuOrVmgmPgc, 0, 0), "30 06 00 00 00 42 00 00"},
      {"video manager chain 3", kTitleSetPage, Command(TitleMenuOrVmgmPgc, 3, 0), "30 06 00 03 00 C0 00 00"},
      {"video manager chain 4", kTitleSetPage, Command(TitleMenuOrVmgmPgc, 4, 0), kStayTitleSet},
      {"video manager chain 4 from the title menu", kTitleMenuPage, Command(TitleMenuOrVmgmPgc, 4, 0), kStayTitleMenu},
      {"First Play", kTitleMenuPage, Command(GoFirstPlay, 0, 0), "30 06 00 00 00 00 00 00"},
      // Title-set menus by kind.
      {"root menu of title set 1", kTitleMenuPage, Command(RootMenu, 0, 0), "30 06 00 01 01 83 00 00"},
      {"chapter menu of title set 1", kTitleMenuPage, Command(ChapterMenu, 0, 0), "30 06 00 01 01 87 00 00"},
      {"audio menu of title set 1", kTitleMenuPage, Command(AudioMenu, 0, 0), kStayTitleMenu},
      {"subtitle menu of title set 1", kTitleMenuPage, Command(SubtitleMenu, 0, 0), kStayTitleMenu},
      {"angle menu of title set 1", kTitleMenuPage, Command(AngleMenu, 0, 0), kStayTitleMenu},
      {"root menu of title set 2 (no menus)", kTitleMenuPage, Command(RootMenu, 1, 0), kStayTitleMenu},
      {"audio menu of title set 3", kTitleMenuPage, Command(AudioMenu, 2, 0), "30 06 00 01 03 85 00 00"},
      {"root menu of title set 3", kTitleMenuPage, Command(RootMenu, 2, 0), kStayTitleMenu},
      {"audio menu of title set 4 (not built)", kTitleMenuPage, Command(AudioMenu, 3, 0), kStayTitleMenu},
      {"own root menu, VTS title 2", kTitleSetPage, Command(RootMenu, 0, 1), "30 06 00 02 01 83 00 00"},
      {"own subtitle menu", kTitleSetPage, Command(SubtitleMenu, 0, 0), kStayTitleSet},
      // Another title set's menu or title: through the first crossing chain
      // (chain 4, after the next-title chain and the two title-menu pages),
      // when the disc has it.
      {"another title set's menu", kTitleSetPage, Command(AudioMenu, 2, 0), "30 06 00 04 00 C0 00 00"},
      {"another title set's title", kTitleSetPage, Command(PlayTitle, 2, 0), "30 06 00 04 00 C0 00 00"},
      {"another title set's missing menu", kTitleSetPage, Command(RootMenu, 2, 0), kStayTitleSet},
      {"a title set not built", kTitleSetPage, Command(ChapterMenu, 3, 0), kStayTitleSet},
      {"a title not built", kTitleSetPage, Command(PlayTitle, 3, 0), kStayTitleSet},
      // Chains of the page's own domain.
      {"chain 3 of the title menu", kTitleMenuPage, Command(PageOrPgc, ChosenPgc, 2), "20 04 00 00 00 00 00 03"},
      {"chain 4 of the title menu", kTitleMenuPage, Command(PageOrPgc, ChosenPgc, 3), kStayTitleMenu},
      {"chain 1 of the title menu: next title", kTitleMenuPage, Command(PageOrPgc, ChosenPgc, 0),
       "20 04 00 00 00 00 00 01"},
      {"chain 2 of title set 1", kTitleSetPage, Command(PageOrPgc, ChosenPgc, 1), "20 04 00 00 00 00 00 02"},
      {"chain 3 of title set 1", kTitleSetPage, Command(PageOrPgc, ChosenPgc, 2), kStayTitleSet},
      {"chain 256 (byte 0)", kTitleSetPage, Command(PageOrPgc, ChosenPgc, 255), kStayTitleSet},
      {"audio, then chain 3 of the title menu", kTitleMenuPage, Command(SelectAudio, 1, 3), "51 04 00 81 00 00 00 03"},
      // A stream selection whose chain the disc lacks keeps the selection
      // and the pressed button (menu button 1).
      {"audio, then chain 4 of the title menu", kTitleMenuPage, Command(SelectAudio, 1, 4), "51 01 00 81 00 00 04 00"},
      {"subtitle, then chain 2", kTitleSetPage, Command(SelectSubtitle, 1, 2), "51 04 00 00 C0 00 00 02"},
      {"subtitle, then chain 3", kTitleSetPage, Command(SelectSubtitle, 1, 3), "51 01 00 00 C0 00 04 00"},
      {"angle, then chain 3", kTitleSetPage, Command(SelectAngle, 1, 3), "51 01 00 00 00 82 04 00"},
      {"angle, no jump", kTitleSetPage, Command(SelectAngle, 1, 0), "51 01 00 00 00 82 04 00"},
      {"previous page", kTitleMenuPage, Command(PageOrPgc, PreviousPage, 0), "20 04 00 00 00 00 00 02"},
      {"end", kTitleSetPage, Command(EndPlayback, 0, 0), "30 01 00 00 00 00 00 00"},
  };
  // The first menu button's slot on each of the two pages. The pages do not change in the loop, so
  // the slots are worked out once.
  const int kTitleMenuSlot = FirstSlotOf(*project, kTitleMenuPage) + kMenuSlotBase;
  const int kTitleSetSlot = FirstSlotOf(*project, kTitleSetPage) + kMenuSlotBase;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int slot = c.page == kTitleMenuPage ? kTitleMenuSlot : kTitleSetSlot;
    // Replaces the whole slot, so neither the category nor the bytes compiled for the previous
    // case carry over into this one.
    project->slotCommand[slot] = c.command;
    // Checked in two ways: the bytes encoded on request, and then the bytes that
    // CompileButtonCommands stores in the slot. The two must agree.
    EXPECT_EQ(Hex(EncodeCommand(*project, c.page, kMenuSlotBase)), c.bytes);
    CompileButtonCommands(*project);
    NavCommand stored;
    std::memcpy(stored.data(), project->slotCommand[slot].command, 8);
    EXPECT_EQ(Hex(stored), c.bytes);
  }
}

// Page 0 is a First Play page in the title menu's domain, so the disc has video manager chain 2
// but no title menu. The button on page 1, chain 1 of title set 1, thus links to its own chain
// when it asks for the title menu.
TEST(CompileButtonCommands, WithoutATitleMenuItsJumpKeepsThePage) {
  auto project = StoreOf({{TitleMenu, 0, KindRoot, true}, {TitleSet, 0, KindRoot}});
  project->slotCommand[FirstSlotOf(*project, 1) + kMenuSlotBase] = Command(TitleMenuOrVmgmPgc, 0, 0);
  EXPECT_EQ(Hex(EncodeCommand(*project, 1, kMenuSlotBase)), "20 04 00 00 00 00 00 01");
  // The First Play page's chain is there.
  project->slotCommand[FirstSlotOf(*project, 1) + kMenuSlotBase] = Command(TitleMenuOrVmgmPgc, 2, 0);
  // Asking for the same page by its chain number works, because that check looks at the number of
  // chains (2 here) and not at whether there is a title menu.
  EXPECT_EQ(Hex(EncodeCommand(*project, 1, kMenuSlotBase)), "30 06 00 02 00 C0 00 00");
}

// Covers three ways to reach typed bytes: HexCommand, PageOrPgc with first parameter 4, and
// category 17. The typed jump names a title the disc lacks, which would be replaced by a link to
// the page if it came from PlayTitle; here it must come through unchanged.
TEST(CompileButtonCommands, TheUsersOwnBytesStayAsTyped) {
  auto project = StoreOf({{TitleMenu, 0, KindRoot}});
  const int slot = FirstSlotOf(*project, 0) + kMenuSlotBase;
  const NavCommand typed{0x30, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00};  // title 9 of a one-title disc
  for (SlotCommand command : {Command(HexCommand, 0, 0), Command(PageOrPgc, 4, 0), Command(17, 0, 0)}) {
    SCOPED_TRACE(int{command.category});
    std::memcpy(command.command, typed.data(), 8);
    project->slotCommand[slot] = command;
    CompileButtonCommands(*project);
    NavCommand stored;
    std::memcpy(stored.data(), project->slotCommand[slot].command, 8);
    EXPECT_EQ(stored, typed);
  }
}

// No project is passed, so large numbers are encoded as they are: title 98 + 1 = 99 is 63 in hex,
// and title set 40 + 1 = 41 is 29. Compiled for a small disc, the same title would turn into a
// link to the page.
TEST(CompileButtonCommands, DisplayTextIsNotNarrowedToADisc) {
  // The dialogs show the category's bytes; only the build knows the disc.
  EXPECT_EQ(CommandDisplayText(PlayTitle, 98, 0, NavCommand{}, 1), "30 02 00 00 00 63 00 00");
  EXPECT_EQ(CommandDisplayText(AngleMenu, 40, 0, NavCommand{}, 1), "30 06 00 01 29 86 00 00");
}

// First Play keeps the setting's bytes when the disc has their target, and
// otherwise starts with the first menu the disc has (title menu, then by
// kind root .. angle, lowest title set first) or title 1.
TEST(FirstPlayJumpOnTheDisc, NamesOnlyWhatTheDiscHas) {
  const PageShape titleMenu{TitleMenu, 0, KindRoot}, firstPlayPage{TitleMenu, 0, KindRoot, true};
  // Takes the title set's number as the case names give it, from 1, and turns it into the index
  // from 0 that PageShape holds.
  auto vts = [](int titleSet, int kind) { return PageShape{TitleSet, titleSet - 1, kind}; };
  // The setting packs its target by bytes. A title is in the top byte: 0x02000000 is title 2.
  // Otherwise the lowest byte is the menu code and the next one the title set counted from 0:
  // 0x00000104 is menu code 4, subtitle, of title set 2, and 0x0000FF01 is the root menu of title
  // set 256. In the fallback, kind goes before title set: the root menu of title set 2 wins over
  // the audio menu of title set 1.
  struct Case {
    const char* what;
    std::unique_ptr<Project> project;
    int32_t setting;
    const char* bytes;
  } cases[] = {
      {"title menu", StoreOf({titleMenu, vts(1, KindRoot)}), 0x00000000, "30 06 00 00 00 42 00 00"},
      {"chapter menu of VTS 1", StoreOf({titleMenu, vts(1, KindRoot), vts(1, KindChapter)}), 0x00000002,
       "30 06 00 01 01 87 00 00"},
      {"title 2 of 2", StoreOf({titleMenu, vts(2, KindChapter)}), 0x02000000, "30 02 00 00 00 02 00 00"},
      {"title 3 of 2", StoreOf({titleMenu, vts(2, KindChapter)}), 0x03000000, "30 02 00 00 00 01 00 00"},
      {"no title menu", StoreOf({vts(1, KindRoot)}), 0x00000000, "30 06 00 01 01 83 00 00"},
      {"a First Play page is no title menu", StoreOf({firstPlayPage, vts(1, KindRoot)}), 0x00000000,
       "30 06 00 01 01 83 00 00"},
      {"no chapter menu: the title menu", StoreOf({titleMenu, vts(1, KindRoot)}), 0x00000002,
       "30 06 00 00 00 42 00 00"},
      {"no subtitle menu of VTS 2: a root menu first", StoreOf({vts(1, KindAudio), vts(2, KindRoot)}), 0x00000104,
       "30 06 00 01 02 83 00 00"},
      {"audio menus before angle menus", StoreOf({vts(1, KindAngle), vts(3, KindAudio)}), 0x00000000,
       "30 06 00 01 03 85 00 00"},
      {"unknown menu code: the title menu, which is missing", StoreOf({vts(1, KindChapter)}), 0x00000009,
       "30 06 00 01 01 87 00 00"},
      {"title set 256", StoreOf({vts(1, KindRoot)}), 0x0000FF01, "30 06 00 01 01 83 00 00"},
      {"only a First Play page", StoreOf({firstPlayPage}), 0x00000000, "30 02 00 00 00 01 00 00"},
      {"no pages", StoreOf({}), 0x00000001, "30 02 00 00 00 01 00 00"},
  };
  for (const Case& c : cases) {
    // The setting is handed over directly, apart from the project, which serves here just to work
    // out what the disc has.
    EXPECT_EQ(Hex(FirstPlayJump(c.setting, DiscTargetsOf(*c.project))), c.bytes) << c.what;
  }
}

}  // namespace
}  // namespace brambling
