/*
 * Exercises the packed 32-bit words for the First Play choice and the main feature source, then
 * the round trip of those settings through the dialog. Values go from a Project into
 * MainFeatureDialogValues, are edited there as a user would edit the boxes, and come back through
 * StoreMainFeatureSettings. The store checks the folder text, and a refusal has to leave the
 * project byte for byte as it was. The list texts are tested last, since an entry's position in
 * its list is what gets stored.
 */
#include "disc/main_feature_settings.h"
#include "edit/main_feature_dialog_values.h"
#include "nav/button_command.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brambling {
namespace {

std::unique_ptr<Project> StartupProject() {
  std::unique_ptr<Project> project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  return project;
}

// The title sits in the top byte, the title set index in bits 8 to 15 and the menu in the lowest
// byte, so {3, 5, 2} becomes 0x03000502 with bits 16 to 23 left at zero.
TEST(FirstPlaySetting, PacksTitleTitleSetAndMenu) {
  // Play title 3; title set entry 5 and menu entry 2 stay in the word unused.
  EXPECT_EQ(PackFirstPlaySetting({3, 5, 2}), 0x03000502);
  FirstPlayChoice choice = UnpackFirstPlaySetting(0x03000502);
  EXPECT_EQ(choice.title, 3);
  EXPECT_EQ(choice.vtsIndex, 5);
  EXPECT_EQ(choice.menu, 2);
  // The top byte 0x63 is title 99; the lower bytes, 0x62 and 0x05, must not leak into it.
  EXPECT_EQ(UnpackFirstPlaySetting(static_cast<int32_t>(0x63006205u)).title, 99);
}

TEST(FirstPlaySetting, JumpLeadsWhereTheSettingSays) {
  using C = NavCommand;
  // A title other than 0 wins over the menu fields. With title 0 the menu number decides, and
  // vtsIndex counts from zero while the command counts from one: index 98 gives 0x63, which is 99.
  // The menu byte is not in the setting's order: menus 1 to 5 give 0x83, 0x87, 0x85, 0x84 and
  // 0x86. Menu 0 and the out-of-range 9 both lead to the title menu, where vtsIndex has no effect.
  const std::pair<FirstPlayChoice, C> cases[] = {
      {{3, 5, 2}, C{0x30, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00}},  // play title 3
      {{0, 0, 0}, C{0x30, 0x06, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00}},  // title menu
      {{0, 7, 0}, C{0x30, 0x06, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00}},
      {{0, 0, 1}, C{0x30, 0x06, 0x00, 0x01, 0x01, 0x83, 0x00, 0x00}},   // root menu of title set 1
      {{0, 1, 2}, C{0x30, 0x06, 0x00, 0x01, 0x02, 0x87, 0x00, 0x00}},   // chapter menu of title set 2
      {{0, 98, 3}, C{0x30, 0x06, 0x00, 0x01, 0x63, 0x85, 0x00, 0x00}},  // audio menu of title set 99
      {{0, 4, 4}, C{0x30, 0x06, 0x00, 0x01, 0x05, 0x84, 0x00, 0x00}},   // subtitle
      {{0, 4, 5}, C{0x30, 0x06, 0x00, 0x01, 0x05, 0x86, 0x00, 0x00}},   // angle
      {{0, 4, 9}, C{0x30, 0x06, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00}},   // no such menu: the title menu
  };
  for (const auto& [choice, command] : cases)
    EXPECT_EQ(FirstPlayJump(PackFirstPlaySetting(choice)), command)
        << choice.title << " " << choice.vtsIndex << " " << choice.menu;
}

// Patterns are numbered 0 to 7. An index outside that range gives a null pointer, so a caller
// holding an unchecked number has to test the result before reading a field.
TEST(PlaybackPatterns, TextsAndMeanings) {
  EXPECT_STREQ(PlaybackPatternOf(0)->text, "次のﾀｲﾄﾙを再生  最後はﾀｲﾄﾙﾒﾆｭｰ");
  EXPECT_STREQ(PlaybackPatternOf(7)->text, "ﾀｲﾄﾙ内ﾘﾋﾟｰﾄ  ﾒﾆｭｰには戻らない");
  EXPECT_EQ(PlaybackPatternOf(1)->last, TitleEnd::RootMenu);
  EXPECT_EQ(PlaybackPatternOf(3)->last, TitleEnd::NextTitle);  // endless: wraps to title 1
  EXPECT_EQ(PlaybackPatternOf(6)->notLast, TitleEnd::EndPlayback);
  EXPECT_EQ(PlaybackPatternOf(8), nullptr);
  EXPECT_EQ(PlaybackPatternOf(-1), nullptr);
}

// Counts from 1 to 99 are taken as they are. Others fall back to the number of title sets instead
// of being clamped: 100 with two title sets gives 2, not 99.
TEST(TitleCount, ZeroMeansOneTitlePerTitleSet) {
  EXPECT_EQ(ChainTitleCount(0, 3), 3);
  EXPECT_EQ(ChainTitleCount(5, 3), 5);
  EXPECT_EQ(ChainTitleCount(99, 1), 99);
  EXPECT_EQ(ChainTitleCount(-4, 2), 2);  // only a damaged file holds these
  EXPECT_EQ(ChainTitleCount(100, 2), 2);
}

TEST(MainFeatureSourceWord, ColourAndPictureFlag) {
  // The top bit is the picture flag and the low three bytes are red, green and blue. With the flag
  // set the word is negative as an int32_t, hence the casts around the literal.
  MainFeatureSource source = UnpackMainFeatureSource(static_cast<int32_t>(0x80123456u));
  EXPECT_TRUE(source.usePictures);
  EXPECT_EQ(source.red, 0x12);
  EXPECT_EQ(source.green, 0x34);
  EXPECT_EQ(source.blue, 0x56);
  EXPECT_EQ(PackMainFeatureSource({false, 0, 0, 128}), 0x80);
  EXPECT_EQ(PackMainFeatureSource(source), static_cast<int32_t>(0x80123456u));
}

// Length and interval are stored from 1 but shown from entry 0, so 120 selects entry 119. Title
// set, menu, pattern and title count carry no such offset.
TEST(MainFeatureDialog, OpeningShowsTheProject) {
  auto project = StartupProject();
  project->mainFeatureLength = 120;
  project->chapterInterval = 1;
  project->mainFeatureAspect = Aspect16x9;
  // Title 0 means that a menu is shown, which enables the detail lists; the lower bytes select
  // title set entry 3 and menu entry 1.
  project->firstPlaySetting = 0x00000301;
  project->playbackPattern = 5;
  project->titleCount = 7;
  // The set top bit selects the folder, so the colour boxes are disabled, yet they still show the
  // stored colour: FF, 00 and 10 read 255, 0 and 16.
  project->mainFeatureSource = static_cast<int32_t>(0x80FF0010u);
  MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
  EXPECT_EQ(values.lengthEntry, 119);
  EXPECT_EQ(values.intervalEntry, 0);
  EXPECT_FALSE(values.aspect4x3);
  EXPECT_EQ(values.firstPlayEntry, 0);
  EXPECT_TRUE(values.MenuDetailEnabled());
  EXPECT_EQ(values.vtsEntry, 3);
  EXPECT_EQ(values.menuEntry, 1);
  EXPECT_EQ(values.patternEntry, 5);
  EXPECT_EQ(values.titleCountEntry, 7);
  EXPECT_TRUE(values.useFolder);
  EXPECT_TRUE(values.FolderBoxEnabled());
  EXPECT_FALSE(values.ColourBoxesEnabled());
  EXPECT_EQ(values.folderText, "C:\\INPUT\\");
  EXPECT_EQ(values.redText, "255");
  EXPECT_EQ(values.greenText, "0");
  EXPECT_EQ(values.blueText, "16");

  // Storing what was opened changes nothing.
  auto before = NewZeroedProject();
  // All bytes of the project are copied, so the comparison after the store also notices a change
  // in a field that the dialog does not show.
  std::memcpy(before.get(), project.get(), sizeof(Project));
  ASSERT_EQ(StoreMainFeatureSettings(values, *project), StoreResult::Stored);
  EXPECT_EQ(std::memcmp(before.get(), project.get(), sizeof(Project)), 0);
}

// Out-of-range numbers move to the closer end of their list: length 500 to the last entry 119,
// interval 0 to the first, pattern 12 to entry 7.
TEST(MainFeatureDialog, ValuesNoListShowsSelectTheNearestEntry) {
  auto project = StartupProject();
  project->mainFeatureLength = 500;
  project->chapterInterval = 0;
  project->playbackPattern = 12;
  MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
  EXPECT_EQ(values.lengthEntry, 119);
  EXPECT_EQ(values.intervalEntry, 0);
  EXPECT_EQ(values.patternEntry, 7);
}

TEST(MainFeatureDialog, DefaultsKeepTheFolderText) {
  auto project = StartupProject();
  // Opens on "play title 2", so the menu detail starts disabled and the defaults have to bring it
  // back by returning to entry 0.
  project->firstPlaySetting = 0x02000000;
  MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
  EXPECT_FALSE(values.MenuDetailEnabled());
  values.folderText = "D:\\PHOTOS";
  values.useFolder = true;
  ApplyMainFeatureDefaults(values);
  EXPECT_EQ(values.folderText, "D:\\PHOTOS");
  EXPECT_TRUE(values.MenuDetailEnabled());
  EXPECT_FALSE(values.useFolder);

  ASSERT_EQ(StoreMainFeatureSettings(values, *project), StoreResult::Stored);
  EXPECT_EQ(project->mainFeatureLength, 10);  // 5.0 seconds
  EXPECT_EQ(project->chapterInterval, 4);     // 2.0 seconds
  EXPECT_EQ(project->mainFeatureAspect, Aspect4x3);
  EXPECT_EQ(project->firstPlaySetting, 0);
  EXPECT_EQ(project->playbackPattern, 0);
  EXPECT_EQ(project->titleCount, 0);
  EXPECT_EQ(project->mainFeatureSource, 0x80);
  EXPECT_STREQ(project->inputFolder, "D:\\PHOTOS");  // as typed, without the backslash the check adds
}

TEST(MainFeatureDialog, FolderMustBeAFullPathInBothSourceModes) {
  const std::pair<const char*, bool> cases[] = {
      {"C:", true},  // the appended backslash makes it the drive root
      {"C:\\", true},   {"D:\\DVD\\PICTURES", true}, {"", false},
      {"INPUT", false}, {"C:INPUT", false},          {"\\\\server\\share", false},
  };
  // The path is checked even when a plain colour is the source and the folder goes unused.
  for (bool useFolder : {true, false}) {
    for (const auto& [folder, accepted] : cases) {
      auto project = StartupProject();
      auto before = NewZeroedProject();
      std::memcpy(before.get(), project.get(), sizeof(Project));
      MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
      values.folderText = folder;
      values.useFolder = useFolder;
      // Gives the store a field to write, entry 0 being length 1, so that writing before the
      // folder check would show in the comparison below.
      values.lengthEntry = 0;
      StoreResult result = StoreMainFeatureSettings(values, *project);
      EXPECT_EQ(result, accepted ? StoreResult::Stored : StoreResult::FolderNotFull) << folder;
      if (!accepted) {
        EXPECT_EQ(std::memcmp(before.get(), project.get(), sizeof(Project)), 0) << folder;
      }
    }
  }
  EXPECT_STREQ(kInputFolderNotFullMessage, "入力元フォルダはフルパス（例：C:\\INPUT）で指定してください.");
}

TEST(MainFeatureDialog, ColourComponentsAreLimitedNotRefused) {
  // Leading blanks are skipped, reading stops at the first character that is no digit, and text
  // without a number counts as 0. The result is then limited to 0..255.
  const std::pair<const char*, int> cases[] = {{"300", 255}, {"-5", 0}, {" 12", 12}, {"", 0},
                                               {"abc", 0},   {"7x", 7}, {"255", 255}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ColourComponentOf(text), value) << text;

  auto project = StartupProject();
  MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
  values.redText = "-5";
  values.greenText = "64";
  values.blueText = "300";
  values.useFolder = true;
  ASSERT_EQ(StoreMainFeatureSettings(values, *project), StoreResult::Stored);
  // Red -5 becomes 0, green 64 is 0x40, blue 300 becomes 0xFF, and the picture flag adds the top
  // bit.
  EXPECT_EQ(project->mainFeatureSource, static_cast<int32_t>(0x800040FFu));
}

// The title set and menu entries are packed even though title 3 is chosen and makes them
// irrelevant for playback, so they survive until the user returns to a menu.
TEST(MainFeatureDialog, StoresTheChosenEntries) {
  auto project = StartupProject();
  MainFeatureDialogValues values = MainFeatureDialogValuesOf(*project);
  values.firstPlayEntry = 3;
  values.vtsEntry = 5;
  values.menuEntry = 2;
  values.lengthEntry = 2;
  values.intervalEntry = 119;
  values.aspect4x3 = false;
  values.patternEntry = 6;
  values.titleCountEntry = 99;
  ASSERT_EQ(StoreMainFeatureSettings(values, *project), StoreResult::Stored);
  EXPECT_EQ(project->firstPlaySetting, 0x03000502);
  EXPECT_EQ(project->mainFeatureLength, 3);
  EXPECT_EQ(project->chapterInterval, 120);
  EXPECT_EQ(project->mainFeatureAspect, Aspect16x9);
  EXPECT_EQ(project->playbackPattern, 6);
  EXPECT_EQ(project->titleCount, 99);
}

TEST(MainFeatureDialog, ListTexts) {
  // Entry i stands for (i + 1) / 2 seconds: entry 9 is 5.0 and entry 119 is 60.0.
  std::vector<std::string> half = HalfSecondEntryTexts();
  ASSERT_EQ(half.size(), 120u);
  EXPECT_EQ(half[0], " 0.5");
  EXPECT_EQ(half[9], " 5.0");
  EXPECT_EQ(half[119], " 60.0");
  std::vector<std::string> firstPlay = FirstPlayEntryTexts();
  // Entry 0 shows the menu and entry n plays title n, so the entry number can be packed as the
  // title without conversion.
  ASSERT_EQ(firstPlay.size(), 100u);
  EXPECT_EQ(firstPlay[0], "ﾒﾆｭｰを表示(ﾒﾆｭｰ詳細有効)");
  EXPECT_EQ(firstPlay[3], "ﾀｲﾄﾙ03を再生");
  std::vector<std::string> vts = VtsEntryTexts();
  ASSERT_EQ(vts.size(), 99u);
  EXPECT_EQ(vts[98], " 99");
  // The order has to match the menu numbers 0 to 5 of the packed setting, because the entry number
  // is stored unchanged.
  EXPECT_EQ(FirstPlayMenuTexts(), (std::vector<std::string>{" ﾀｲﾄﾙ", " ﾙｰﾄ", " ﾁｬﾌﾟﾀｰ", " 音声", " 字幕", " ｱﾝｸﾞﾙ"}));
  EXPECT_EQ(PlaybackPatternTexts().size(), 8u);
  std::vector<std::string> titles = TitleCountEntryTexts();
  // Entry 0 is the "one title per title set" choice, followed by 01 to 99, which makes the entry
  // number the stored count.
  ASSERT_EQ(titles.size(), 100u);
  EXPECT_EQ(titles[0], "VTS数=ﾀｲﾄﾙ数 ← 推奨");
  EXPECT_EQ(titles[1], "01");
}

}  // namespace
}  // namespace brambling
