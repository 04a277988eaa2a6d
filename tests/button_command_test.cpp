#include "nav/button_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/command_bytes.h"

namespace brambling {
namespace {

using test::Bytes;
using test::Command;
using test::Hex;

void AddPage(Project& project, int domain, int vtsIndex, int kind, int menuButtons) {
  MenuPage& page = project.pages[project.pageCount++];
  page.domain = domain;
  page.vtsIndex = vtsIndex;
  page.kind = kind;
  page.menuButtonCount = menuButtons;
}

// Title menu of three pages; title set 1 with a root page and a two-page
// chapter menu; title set 2 with a root page.
std::unique_ptr<Project> SampleStore() {
  auto project = NewZeroedProject();
  for (int i = 0; i < 3; ++i) AddPage(*project, TitleMenu, 0, KindRoot, 2);
  AddPage(*project, TitleSet, 0, KindRoot, 5);
  AddPage(*project, TitleSet, 0, KindChapter, 1);
  AddPage(*project, TitleSet, 0, KindChapter, 1);
  AddPage(*project, TitleSet, 1, KindRoot, 1);
  return project;
}

TEST(ButtonCommand, PagePositionsCountChainsPerDomain) {
  auto project = SampleStore();
  struct Case {
    int page, G, k, P;
  } cases[] = {{0, 2, 0, 3}, {1, 3, 1, 3}, {2, 4, 2, 3}, {3, 1, 0, 1}, {4, 2, 0, 2}, {5, 3, 1, 2}, {6, 1, 0, 1}};
  for (const Case& c : cases) {
    const PagePosition at = PagePositionOf(*project, c.page);
    EXPECT_EQ(at.ownChain, c.G) << "page " << c.page;
    EXPECT_EQ(at.indexInMenu, c.k) << "page " << c.page;
    EXPECT_EQ(at.menuPageCount, c.P) << "page " << c.page;
  }
}

// The worked examples of the command table, one row each.
TEST(ButtonCommand, EncodesTheTableExamples) {
  auto project = SampleStore();
  struct Case {
    const char* what;
    SlotCommand command;
    int page;
    int buttonNumber;
    const char* bytes;
  } cases[] = {
      {"PlayTitle 5", Command(PlayTitle, 4, 0), 0, 1, "30 02 00 00 00 05 00 00"},
      // On a title-set page: the title menu has no current title set.
      {"PlayVtsTitle 3", Command(PlayVtsTitle, 2, 0), 3, 1, "30 03 00 00 00 03 00 00"},
      {"PlayVtsChapter title 2 chapter 10", Command(PlayVtsChapter, 1, 9), 3, 1, "30 05 00 0A 00 02 00 00"},
      {"GoFirstPlay", Command(GoFirstPlay, 0, 0), 0, 1, "30 06 00 00 00 00 00 00"},
      {"title menu", Command(TitleMenuOrVmgmPgc, 0, 0), 0, 1, "30 06 00 00 00 42 00 00"},
      {"VMGM PGC 5", Command(TitleMenuOrVmgmPgc, 5, 0), 0, 1, "30 06 00 05 00 C0 00 00"},
      {"RootMenu VTS 3 title 1", Command(RootMenu, 2, 0), 0, 1, "30 06 00 01 03 83 00 00"},
      {"ChapterMenu", Command(ChapterMenu, 0, 1), 0, 1, "30 06 00 02 01 87 00 00"},
      {"AudioMenu", Command(AudioMenu, 0, 0), 0, 1, "30 06 00 01 01 85 00 00"},
      {"SubtitleMenu", Command(SubtitleMenu, 0, 0), 0, 1, "30 06 00 01 01 84 00 00"},
      {"AngleMenu", Command(AngleMenu, 0, 0), 0, 1, "30 06 00 01 01 86 00 00"},
      {"previous page, first root page of VTS 1", Command(PageOrPgc, PreviousPage, 0), 3, 1, "20 04 00 00 00 00 00 01"},
      {"previous page, page 2 of the title menu", Command(PageOrPgc, PreviousPage, 0), 1, 1, "20 04 00 00 00 00 00 02"},
      {"next page, page 2 of a 3-page title menu", Command(PageOrPgc, NextPage, 0), 1, 1, "20 04 00 00 00 00 00 04"},
      {"next page on the last page", Command(PageOrPgc, NextPage, 0), 2, 1, "20 04 00 00 00 00 00 04"},
      {"page 10 of a 3-page menu from its first", Command(PageOrPgc, ChosenPage, 9), 0, 1, "20 04 00 00 00 00 00 04"},
      {"page 1 from the second chapter page", Command(PageOrPgc, ChosenPage, 0), 5, 1, "20 04 00 00 00 00 00 02"},
      {"chosen PGC 7", Command(PageOrPgc, ChosenPgc, 6), 0, 1, "20 04 00 00 00 00 00 07"},
      {"audio 2, stay, menu button 3", Command(SelectAudio, 1, 0), 0, 3, "51 01 00 81 00 00 0C 00"},
      {"audio 2, then PGC 2", Command(SelectAudio, 1, 2), 0, 3, "51 04 00 81 00 00 00 02"},
      {"audio on link button 0 of 5 menu buttons", Command(SelectAudio, 0, 0), 3, 6, "51 01 00 80 00 00 18 00"},
      {"subtitles off", Command(SelectSubtitle, 0, 0), 0, 1, "51 01 00 00 80 00 04 00"},
      {"first subtitle stream", Command(SelectSubtitle, 1, 0), 0, 1, "51 01 00 00 C0 00 04 00"},
      {"last subtitle entry", Command(SelectSubtitle, 32, 0), 0, 1, "51 01 00 00 DF 00 04 00"},
      {"angle 9", Command(SelectAngle, 8, 0), 0, 1, "51 01 00 00 00 89 04 00"},
      {"button disabled on VTS 1 chapter page 2", Command(ButtonDisabled, 0, 0), 5, 1, "20 04 00 00 00 00 00 03"},
      {"end playback", Command(EndPlayback, 0, 0), 0, 1, "30 01 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodeCommand(c.command, PagePositionOf(*project, c.page), c.buttonNumber)), c.bytes) << c.what;
  }
}

TEST(ButtonCommand, PagePositionsKnowTheDomainAndTheTitleMenu) {
  auto project = SampleStore();
  project->pages[6].vtsIndex = 150;  // counted as title set 99, as the VOB builders do
  struct Case {
    int page;
    CommandDomain domain;
    int titleSet;
  } cases[] = {{0, CommandDomain::VideoManager, 0},
               {2, CommandDomain::VideoManager, 0},
               {3, CommandDomain::TitleSetMenu, 1},
               {5, CommandDomain::TitleSetMenu, 1},
               {6, CommandDomain::TitleSetMenu, 99}};
  for (const Case& c : cases) {
    const PagePosition at = PagePositionOf(*project, c.page);
    EXPECT_EQ(at.domain, c.domain) << "page " << c.page;
    EXPECT_EQ(at.titleSet, c.titleSet) << "page " << c.page;
  }
  // The title menu's only page is the First Play page: no title menu entry.
  auto firstPlayOnly = NewZeroedProject();
  AddPage(*firstPlayOnly, TitleMenu, 0, KindRoot, 1);
  firstPlayOnly->pages[0].firstPlay = static_cast<int32_t>(0x80000004u);
  AddPage(*firstPlayOnly, TitleSet, 0, KindRoot, 1);
  EXPECT_FALSE(DiscTargetsOf(*firstPlayOnly).titleMenu);
  // A second marked page is an ordinary title-menu page.
  firstPlayOnly->pages[1].domain = TitleMenu;
  firstPlayOnly->pages[1].firstPlay = static_cast<int32_t>(0x80000000u);
  EXPECT_TRUE(DiscTargetsOf(*firstPlayOnly).titleMenu);
}

// A player refuses (libdvdnav stops on) a title-set menu's jump to another
// title set or to a title of the disc, and the title menu's jump to a title
// of the current title set: those go where the page's domain can go, or
// are the video manager's jump that a crossing chain makes for them.
TEST(ButtonCommand, JumpsThePagesDomainDoesNotAllowGoWhereItCan) {
  auto withTitleMenu = SampleStore();
  auto withoutTitleMenu = NewZeroedProject();
  AddPage(*withoutTitleMenu, TitleSet, 0, KindRoot, 1);
  AddPage(*withoutTitleMenu, TitleSet, 0, KindChapter, 1);
  AddPage(*withoutTitleMenu, TitleSet, 2, KindRoot, 1);
  struct Case {
    const char* what;
    const Project* project;
    int page;
    SlotCommand command;
    const char* bytes;
  } cases[] = {
      // Title-set menus: the own title set's title and menus directly.
      {"title 1 from title set 1", withTitleMenu.get(), 3, Command(PlayTitle, 0, 0), "30 03 00 00 00 01 00 00"},
      {"title 3 from title set 3", withoutTitleMenu.get(), 2, Command(PlayTitle, 2, 0), "30 03 00 00 00 01 00 00"},
      {"own root menu", withTitleMenu.get(), 4, Command(RootMenu, 0, 0), "30 06 00 01 01 83 00 00"},
      {"own angle menu, title 2", withTitleMenu.get(), 6, Command(AngleMenu, 1, 1), "30 06 00 02 02 86 00 00"},
      // Another title set: the jump as the video manager makes it (the
      // build sends the button there through a crossing chain), with or
      // without a title menu.
      {"title 2 from title set 1", withTitleMenu.get(), 3, Command(PlayTitle, 1, 0), "30 02 00 00 00 02 00 00"},
      {"root menu of title set 2", withTitleMenu.get(), 3, Command(RootMenu, 1, 0), "30 06 00 01 02 83 00 00"},
      {"chapter menu of title set 1", withTitleMenu.get(), 6, Command(ChapterMenu, 0, 0), "30 06 00 01 01 87 00 00"},
      {"audio menu of title set 3, title 2", withTitleMenu.get(), 5, Command(AudioMenu, 2, 1),
       "30 06 00 02 03 85 00 00"},
      {"subtitle menu of title set 99", withTitleMenu.get(), 3, Command(SubtitleMenu, 98, 0),
       "30 06 00 01 63 84 00 00"},
      {"title 1 from title set 3", withoutTitleMenu.get(), 2, Command(PlayTitle, 0, 0), "30 02 00 00 00 01 00 00"},
      {"root menu of title set 1 from title set 3", withoutTitleMenu.get(), 2, Command(RootMenu, 0, 0),
       "30 06 00 01 01 83 00 00"},
      // The title menu: titles and menus of every title set, no current title set.
      {"title 5 from the title menu", withTitleMenu.get(), 0, Command(PlayTitle, 4, 0), "30 02 00 00 00 05 00 00"},
      {"root menu of title set 3 from the title menu", withTitleMenu.get(), 1, Command(RootMenu, 2, 0),
       "30 06 00 01 03 83 00 00"},
      {"VTS title 3 from the title menu", withTitleMenu.get(), 1, Command(PlayVtsTitle, 2, 0),
       "20 04 00 00 00 00 00 03"},
      {"VTS title 1 chapter 2 from the title menu", withTitleMenu.get(), 2, Command(PlayVtsChapter, 0, 1),
       "20 04 00 00 00 00 00 04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodeCommand(c.command, PagePositionOf(*c.project, c.page), 1)), c.bytes) << c.what;
  }
  // Without a known page the bytes are the categories' own, as the command
  // dialogs show them.
  EXPECT_EQ(Hex(EncodeCommand(Command(RootMenu, 1, 0), PagePosition{}, 1)), "30 06 00 01 02 83 00 00");
  EXPECT_EQ(Hex(EncodeCommand(Command(PlayVtsTitle, 0, 0), PagePosition{}, 1)), "30 03 00 00 00 01 00 00");
}

TEST(ButtonCommand, UserBytesStayAsTheyAre) {
  const NavCommand typed = Bytes({0x71, 0x00, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x00});
  for (SlotCommand c : {Command(HexCommand, 0, 0), Command(PageOrPgc, 4, 0), Command(17, 0, 0)}) {
    std::memcpy(c.command, typed.data(), 8);
    EXPECT_EQ(EncodeCommand(c, PagePosition{2, 0, 1}, 1), typed) << int{c.category} << "/" << int{c.parameter1};
  }
}

TEST(ButtonCommand, CompileRewritesEveryPositionOfEveryRun) {
  auto project = SampleStore();
  const int first = FirstSlotOf(*project, 1);  // page 2 of the title menu, 2 menu buttons
  project->slotCommand[first + 16] = Command(PageOrPgc, PreviousPage, 0);
  project->slotCommand[first + 17] = Command(PageOrPgc, NextPage, 0);
  project->slotCommand[first + 21] = Command(SelectAngle, 0, 0);  // menu button 2
  project->slotCommand[first + 18] = Command(SelectAngle, 0, 0);  // link button 2: button 2 + 3 = 5
  project->slotCommand[first + 3] = Command(PlayTitle, 1, 0);     // a label position
  SlotCommand typed = Command(HexCommand, 0, 0);
  std::memcpy(typed.command, Bytes({0x20, 0xA4, 0, 0, 0, 0, 0, 0x09}).data(), 8);
  project->slotCommand[first + 20] = typed;
  // A stale byte sequence from an earlier category is replaced.
  std::memset(project->slotCommand[first + 16].command, 0xEE, 8);

  CompileButtonCommands(*project);
  auto bytesOf = [&](int slot) {
    NavCommand c;
    std::memcpy(c.data(), project->slotCommand[slot].command, 8);
    return Hex(c);
  };
  EXPECT_EQ(bytesOf(first + 16), "20 04 00 00 00 00 00 02");
  EXPECT_EQ(bytesOf(first + 17), "20 04 00 00 00 00 00 04");
  EXPECT_EQ(bytesOf(first + 21), "51 01 00 00 00 81 08 00");
  EXPECT_EQ(bytesOf(first + 18), "51 01 00 00 00 81 14 00");
  EXPECT_EQ(bytesOf(first + 3), "30 02 00 00 00 02 00 00");
  EXPECT_EQ(bytesOf(first + 20), "20 A4 00 00 00 00 00 09");
  // Category 0 with zero parameters everywhere else: every slot in use is
  // compiled. The last one is title set 2's menu button, where title 1 of
  // the disc is reached through the first crossing chain, after the
  // next-title chain and the three title-menu pages' chains.
  EXPECT_EQ(bytesOf(FirstSlotOf(*project, 6) - 1), "30 03 00 00 00 01 00 00");  // title set 1's own title
  EXPECT_EQ(bytesOf(SlotsInUse(*project) - 1), "30 06 00 05 00 C0 00 00");
  EXPECT_EQ(bytesOf(SlotsInUse(*project)), "00 00 00 00 00 00 00 00");
}

TEST(ButtonCommand, CompileStaysInsideTheSlotStore) {
  auto project = NewZeroedProject();
  for (int i = 0; i < kMaxPages; ++i) AddPage(*project, TitleMenu, 0, KindRoot, 1000);  // hostile counts
  CompileButtonCommands(*project);  // must not write past slot 3,583
  EXPECT_EQ(project->slotCommand[kSlotCapacity - 1].command[0], 0x30);
}

TEST(ButtonCommand, DisplayText) {
  const NavCommand stored = Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  EXPECT_EQ(CommandDisplayText(PageOrPgc, NextPage, 0, stored, 1), "20 04 00 00 00 00 ?? ??");
  EXPECT_EQ(CommandDisplayText(PageOrPgc, ChosenPage, 3, stored, 1), "20 04 00 00 00 00 ?? ??");
  EXPECT_EQ(CommandDisplayText(ButtonDisabled, 0, 0, stored, 1), "20 04 00 00 00 00 ?? ??");
  EXPECT_EQ(CommandDisplayText(PageOrPgc, ChosenPgc, 3, stored, 1), "20 04 00 00 00 00 00 04");
  EXPECT_EQ(CommandDisplayText(HexCommand, 0, 0, stored, 1), "12 34 56 78 9A BC DE F0");
  EXPECT_EQ(CommandDisplayText(PlayVtsChapter, 1, 9, stored, 1), "30 05 00 0A 00 02 00 00");
  // The link dialog's row 1 on a page of 5 menu buttons is button 7.
  const int button = RowButtonNumber(CommandDialogKind::LinkButtons, 1, 5);
  EXPECT_EQ(button, 7);
  EXPECT_EQ(CommandDisplayText(SelectAudio, 0, 0, stored, button), "51 01 00 80 00 00 1C 00");
  EXPECT_EQ(RowButtonNumber(CommandDialogKind::MenuButtons, 2, 5), 3);
}

TEST(ButtonCommand, ParsesTypedCodes) {
  const NavCommand code = Bytes({0x30, 0x02, 0x00, 0x00, 0x00, 0x05, 0xAB, 0xCD});
  struct Case {
    const char* text;
    std::optional<NavCommand> bytes;
  } cases[] = {
      {"30 02 00 00 00 05 AB CD", code},
      {"3002000000 05abcd", code},
      {"  30 02 00 00 00 05 ab cd  ", code},
      {"?? ?? ?? ?? ?? ?? ?? ??", NavCommand{}},
      {"20 04 00 00 00 00 ?? ??", Bytes({0x20, 0x04})},
      {"3? ?2 00 00 00 00 00 00", NavCommand{}},
      {"3G 02 00 00 00 05 AB CD", Bytes({0x03, 0x02, 0x00, 0x00, 0x00, 0x05, 0xAB, 0xCD})},  // value of its first
      {"30 02 00", std::nullopt},
      {"30 02 00 00 00 05 AB CD 00", std::nullopt},
      {"", std::nullopt},
      {"30\t02 00 00 00 05 AB C", std::nullopt},  // only blanks are removed: 16 characters, "\t0" has no value
      {"G0 02 00 00 00 05 AB CD", std::nullopt},  // a pair not beginning with a digit
      {"30 02 00 00 00 05 AB -1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandText(c.text), c.bytes) << '"' << c.text << '"';
  EXPECT_EQ(CommandCodeErrorText(12), "コマンドコード（No.=12）が正しくありません.");
}

TEST(ButtonCommand, ParameterLists) {
  EXPECT_EQ(std::string(CommandCategoryText(PlayTitle)), "◆ 指定ﾀｲﾄﾙ");
  EXPECT_EQ(std::string(CommandCategoryText(HexCommand)), "☆ ｺﾏﾝﾄﾞを16進数で指定");

  ParameterList titles = FirstParameterList(PlayTitle);
  ASSERT_EQ(titles.entries.size(), 99u);
  EXPECT_TRUE(titles.enabled);
  EXPECT_EQ(titles.entries[0], " ﾀｲﾄﾙ: 1");
  EXPECT_EQ(titles.entries[98], " ﾀｲﾄﾙ:99");

  ParameterList menus = FirstParameterList(TitleMenuOrVmgmPgc);
  ASSERT_EQ(menus.entries.size(), 129u);
  EXPECT_EQ(menus.entries[0], " ﾀｲﾄﾙﾒﾆｭｰ");
  EXPECT_EQ(menus.entries[5], " PGC:05");

  ParameterList chapters = SecondParameterList(PlayVtsChapter, 0);
  EXPECT_EQ(chapters.entries[9], " ﾁｬﾌﾟﾀｰ:10");
  EXPECT_EQ(SecondParameterList(RootMenu, 0).entries[0], "VTS内ﾀｲﾄﾙ:01");
  EXPECT_EQ(FirstParameterList(AngleMenu).entries[2], " VTS:03");

  ParameterList steps = FirstParameterList(PageOrPgc);
  ASSERT_EQ(steps.entries.size(), 4u);
  EXPECT_EQ(steps.entries[2], " 指定ﾍﾟｰｼﾞ");
  EXPECT_EQ(SecondParameterList(PageOrPgc, ChosenPage).entries[127], " ﾍﾟｰｼﾞ:128");
  EXPECT_EQ(SecondParameterList(PageOrPgc, ChosenPgc).entries[0], " PGC: 1");
  EXPECT_FALSE(SecondParameterList(PageOrPgc, NextPage).enabled);

  ParameterList subtitles = FirstParameterList(SelectSubtitle);
  ASSERT_EQ(subtitles.entries.size(), 33u);
  EXPECT_EQ(subtitles.entries[0], " 字幕:OFF");
  EXPECT_EQ(subtitles.entries[32], " 字幕:32");
  ParameterList jumps = SecondParameterList(SelectAngle, 0);
  ASSERT_EQ(jumps.entries.size(), 129u);
  EXPECT_EQ(jumps.entries[0], "PGC JMPなし");
  EXPECT_EQ(jumps.entries[1], "＋PGC: 1");
  EXPECT_EQ(FirstParameterList(SelectAudio).entries.size(), 8u);
  EXPECT_EQ(FirstParameterList(SelectAngle).entries[8], " ｱﾝｸﾞﾙ: 9");

  for (int category : {int{GoFirstPlay}, int{ButtonDisabled}, int{EndPlayback}, int{HexCommand}}) {
    ParameterList none = FirstParameterList(category);
    EXPECT_FALSE(none.enabled);
    ASSERT_EQ(none.entries.size(), 1u);
    EXPECT_EQ(none.entries[0], "－");
  }
  EXPECT_FALSE(SecondParameterList(PlayTitle, 0).enabled);
}

TEST(ButtonCommand, FirstPlayJump) {
  struct Case {
    int32_t setting;
    const char* bytes;
  } cases[] = {
      {0x00000000, "30 06 00 00 00 42 00 00"},  // title menu
      {0x03000000, "30 02 00 00 00 03 00 00"},  // play title 3
      {0x00000001, "30 06 00 01 01 83 00 00"},  // root menu of VTS 1
      {0x00000402, "30 06 00 01 05 87 00 00"},  // chapter menu of VTS 5
      {0x00000103, "30 06 00 01 02 85 00 00"}, {0x00000104, "30 06 00 01 02 84 00 00"},
      {0x00006205, "30 06 00 01 63 86 00 00"},  // angle menu of VTS 99
      {0x00000009, "30 06 00 00 00 42 00 00"},  // no such menu: the title menu
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(FirstPlayJump(c.setting)), c.bytes) << std::hex << c.setting;
}

}  // namespace
}  // namespace brambling
