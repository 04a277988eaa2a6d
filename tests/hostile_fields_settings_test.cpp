// Settings words of a project file at the edges of the int range: the
// main-feature dialog opens on the nearest list entries, the build's
// targets stay within a title's limits, and the information files written
// with them are ones libdvdread reads without a complaint (the sanitizer
// build checks the arithmetic itself).
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "disc/main_feature_settings.h"
#include "edit/main_feature_dialog_values.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "support/ifo_disc.h"
#include "support/ifo_dvdread.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// One settings word of the Project, by its place in the body.
struct Word {
  const char* name;
  std::size_t offset;
};
#define WORD(field) \
  Word { #field, offsetof(Project, field) }

void SetWord(Project& project, const Word& word, int32_t value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&project) + word.offset, &value, sizeof value);
}

TEST(HostileFields, MainFeatureDialogOpensOnTheNearestEntries) {
  struct Case {
    Word word;
    int32_t value;
    int MainFeatureDialogValues::*entry;
    int expected;
  } cases[] = {
      {WORD(mainFeatureLength), kMin, &MainFeatureDialogValues::lengthEntry, 0},
      {WORD(mainFeatureLength), kMax, &MainFeatureDialogValues::lengthEntry, kHalfSecondEntries - 1},
      {WORD(chapterInterval), kMin, &MainFeatureDialogValues::intervalEntry, 0},
      {WORD(chapterInterval), kMax, &MainFeatureDialogValues::intervalEntry, kHalfSecondEntries - 1},
      {WORD(playbackPattern), kMin, &MainFeatureDialogValues::patternEntry, 0},
      {WORD(playbackPattern), kMax, &MainFeatureDialogValues::patternEntry, kPlaybackPatternCount - 1},
      {WORD(titleCount), kMin, &MainFeatureDialogValues::titleCountEntry, 0},
      {WORD(titleCount), kMax, &MainFeatureDialogValues::titleCountEntry, kTitleCountEntries - 1},
      {WORD(firstPlaySetting), -1, &MainFeatureDialogValues::firstPlayEntry, kFirstPlayEntries - 1},
      {WORD(firstPlaySetting), -1, &MainFeatureDialogValues::vtsEntry, kVtsEntries - 1},
      {WORD(firstPlaySetting), -1, &MainFeatureDialogValues::menuEntry, kFirstPlayMenuCount - 1},
  };
  for (const Case& c : cases) {
    auto project = test::NewDiscProject();
    SetWord(*project, c.word, c.value);
    EXPECT_EQ(MainFeatureDialogValuesOf(*project).*c.entry, c.expected) << c.word.name << " " << c.value;
  }
}

TEST(HostileFields, ChapterLimitOfAnyLengthAndInterval) {
  struct Case {
    int32_t length, interval;
    int expected;
  } cases[] = {
      {kMax, 1, kMaxTitleChapters},
      {kMax, kMax, 1},
      {kMax, kMin, kMaxTitleChapters},
      {kMin, 1, 0},
      {kMin, kMax, 0},
      {kMax - 1, kMax, 1},
      {kMax, kMax - 1, 2},
      {20, kMin, 20},
      {20, 4, 5},
  };
  for (const Case& c : cases) {
    auto project = test::NewDiscProject();
    project->mainFeatureLength = c.length;
    project->chapterInterval = c.interval;
    EXPECT_EQ(DiscTargetsOf(*project).chapterLimit, c.expected) << c.length << " / " << c.interval;
  }
}

// A title menu with a First Play page and a root menu in title sets 1 and 3,
// each settings word set to the lowest and the highest int in turn.
TEST(HostileFields, InformationFilesOfHostileSettingsRead) {
  const Word words[] = {
      WORD(menuAspect[0]),   WORD(menuAspect[1]),    WORD(mainFeatureAspect), WORD(mainFeatureLength),
      WORD(chapterInterval), WORD(firstPlaySetting), WORD(playbackPattern),   WORD(titleCount),
  };
  for (const Word& word : words) {
    for (const int32_t value : {kMin, -1, kMax}) {
      SCOPED_TRACE(testing::Message() << word.name << " " << value);
      auto project = test::NewDiscProject();
      test::AppendPage(*project, TitleMenu, 0, KindRoot).firstPlay = static_cast<int32_t>(0x800000FFu);
      test::AppendPage(*project, TitleMenu, 0, KindRoot);
      test::AppendPage(*project, TitleSet, 0, KindRoot);
      test::AppendPage(*project, TitleSet, 2, KindRoot);
      SetWord(*project, word, value);
      CompileButtonCommands(*project);
      test::TempFolder temp;
      const test::BuiltDisc disc = test::BuildDisc(*project, test::DiscShape{}, temp.path());
      ASSERT_EQ(disc.vmgResult, kVmgInformationWritten) << disc.failedName;
      test::DvdReadFolder dvd(disc.folder);
      ASSERT_TRUE(dvd.opened());
      for (int title = 0; title <= 3; ++title) EXPECT_NE(dvd.Ifo(title), nullptr) << "title " << title;
      EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
    }
  }
}

}  // namespace
}  // namespace brambling
