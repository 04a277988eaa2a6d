// The main-feature settings as the build reads them: the packed First Play
// choice, the playback patterns, the number of titles the next-title chain
// walks through and the source of the dummy title. The "本編の設定" dialog's
// values and store rules are in edit/main_feature_dialog_values.h.
#pragma once

#include <cstdint>

#include "model/project.h"

namespace brambling {

// --- firstPlaySetting ------------------------------------------------------

// Which menu First Play shows; the title menu comes first, unlike MenuKind.
enum FirstPlayMenu : int {
  FirstPlayTitleMenu = 0,
  FirstPlayRootMenu = 1,
  FirstPlayChapterMenu = 2,
  FirstPlayAudioMenu = 3,
  FirstPlaySubtitleMenu = 4,
  FirstPlayAngleMenu = 5,
};
inline constexpr int kFirstPlayMenuCount = 6;

struct FirstPlayChoice {
  int title = 0;     // bits 24-31: 0 = show a menu, t = play title t (1..99)
  int vtsIndex = 0;  // bits 8-15: title set number - 1; used only with title 0
  int menu = 0;      // bits 0-7: FirstPlayMenu; used only with title 0
};

int32_t PackFirstPlaySetting(const FirstPlayChoice& choice);
FirstPlayChoice UnpackFirstPlaySetting(int32_t firstPlaySetting);

// FirstPlayJump (nav/button_command.h) makes the command that leaves First
// Play from the packed setting, and, given what the disc has, the one the
// build writes.

// --- playbackPattern -------------------------------------------------------

// What happens when a title ends.
enum class TitleEnd {
  NextTitle,  // the next-title chain picks the title after this one
  TitleMenu,
  RootMenu,  // the root menu of the title's own title set
  EndPlayback,
  SameTitle,  // chapter 1 of the same title again
};

inline constexpr int kPlaybackPatternCount = 8;

struct PlaybackPattern {
  const char* text;  // as the dialog lists it (UTF-8)
  TitleEnd notLast;  // a title of any title set but the last one built
  TitleEnd last;     // the title of the last title set built
};

// nullptr for a pattern value outside 0..7.
const PlaybackPattern* PlaybackPatternOf(int pattern);

// --- titleCount, mainFeatureSource ----------------------------------------

// T: the number of titles the next-title chain walks through. titleCount 0
// means one title per title set; a value outside 0..99 (a damaged project
// file) is taken as 0.
int ChainTitleCount(int32_t titleCount, int titleSetCount);

struct MainFeatureSource {
  bool usePictures = false;  // bit 31: the pictures of inputFolder
  int red = 0, green = 0, blue = 128;
};
MainFeatureSource UnpackMainFeatureSource(int32_t mainFeatureSource);
int32_t PackMainFeatureSource(const MainFeatureSource& source);

}  // namespace brambling
