#include "edit/main_feature_dialog_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"

namespace brambling {

namespace {

static_assert(std::size(kFirstPlayMenuWords) == kFirstPlayMenuCount);

// In 64 bits: the stored value may be any int, and value - 1 of the lowest
// one does not fit an int.
int EntryIn(int64_t value, int entries) { return static_cast<int>(std::clamp<int64_t>(value, 0, entries - 1)); }

std::string Format(const char* pattern, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

MainFeatureDialogValues MainFeatureDialogValuesOf(const Project& project) {
  MainFeatureDialogValues values;
  values.lengthEntry = EntryIn(int64_t{project.mainFeatureLength} - 1, kHalfSecondEntries);
  values.intervalEntry = EntryIn(int64_t{project.chapterInterval} - 1, kHalfSecondEntries);
  values.aspect4x3 = project.mainFeatureAspect == Aspect4x3;
  FirstPlayChoice choice = UnpackFirstPlaySetting(project.firstPlaySetting);
  values.firstPlayEntry = EntryIn(choice.title, kFirstPlayEntries);
  values.vtsEntry = EntryIn(choice.vtsIndex, kVtsEntries);
  values.menuEntry = EntryIn(choice.menu, kFirstPlayMenuCount);
  values.patternEntry = EntryIn(project.playbackPattern, kPlaybackPatternCount);
  values.titleCountEntry = EntryIn(project.titleCount, kTitleCountEntries);
  MainFeatureSource source = UnpackMainFeatureSource(project.mainFeatureSource);
  values.useFolder = source.usePictures;
  values.folderText = std::string(FieldText(project.inputFolder));
  values.redText = Format("%d", source.red);
  values.greenText = Format("%d", source.green);
  values.blueText = Format("%d", source.blue);
  return values;
}

void ApplyMainFeatureDefaults(MainFeatureDialogValues& values) {
  std::string folder = std::move(values.folderText);
  values = MainFeatureDialogValues{};
  values.folderText = std::move(folder);
}

int ColourComponentOf(std::string_view text) { return ClampInt(ReadDecimalField(text), 0, 255); }

StoreResult StoreMainFeatureSettings(const MainFeatureDialogValues& values, Project& project) {
  std::string checked = EnsureTrailingBackslash(values.folderText);
  if (checked.size() < 3 || checked[1] != ':' || checked[2] != '\\') return StoreResult::FolderNotFull;

  project.mainFeatureLength = values.lengthEntry + 1;
  project.chapterInterval = values.intervalEntry + 1;
  project.mainFeatureAspect = values.aspect4x3 ? Aspect4x3 : Aspect16x9;
  project.firstPlaySetting = PackFirstPlaySetting({values.firstPlayEntry, values.vtsEntry, values.menuEntry});
  project.playbackPattern = values.patternEntry;
  project.titleCount = values.titleCountEntry;
  SetFieldText(project.inputFolder, values.folderText);
  project.mainFeatureSource =
      PackMainFeatureSource({values.useFolder, ColourComponentOf(values.redText), ColourComponentOf(values.greenText),
                             ColourComponentOf(values.blueText)});
  return StoreResult::Stored;
}

std::vector<std::string> HalfSecondEntryTexts() {
  std::vector<std::string> texts;
  for (int i = 1; i <= kHalfSecondEntries; ++i) texts.push_back(Format(" %d.%d", i / 2, (i % 2) * 5));
  return texts;
}

std::vector<std::string> FirstPlayEntryTexts() {
  std::vector<std::string> texts{kShowMenuEntry};
  for (int t = 1; t <= 99; ++t) texts.push_back(Format(kPlayTitleEntry, t));
  return texts;
}

std::vector<std::string> VtsEntryTexts() {
  std::vector<std::string> texts;
  for (int v = 1; v <= kVtsEntries; ++v) texts.push_back(Format(" %02d", v));
  return texts;
}

std::vector<std::string> FirstPlayMenuTexts() {
  return {std::begin(kFirstPlayMenuWords), std::end(kFirstPlayMenuWords)};
}

std::vector<std::string> PlaybackPatternTexts() {
  std::vector<std::string> texts;
  for (int pattern = 0; pattern < kPlaybackPatternCount; ++pattern) texts.push_back(PlaybackPatternOf(pattern)->text);
  return texts;
}

std::vector<std::string> TitleCountEntryTexts() {
  std::vector<std::string> texts{kTitlePerVtsEntry};
  for (int n = 1; n <= 99; ++n) texts.push_back(Format("%02d", n));
  return texts;
}

}  // namespace brambling
