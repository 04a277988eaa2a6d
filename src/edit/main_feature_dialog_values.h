// The "本編の設定" dialog's values and store rules (opening values,
// defaults, folder check, colour clamping, list texts), kept in the core so
// that the dialog only shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disc/main_feature_settings.h"
#include "edit/edit_messages.h"
#include "model/project.h"

namespace brambling {

// The dialog's controls as list positions, check states and texts. Texts are
// CP932 as the Project holds them; the dialog converts at its edge.
struct MainFeatureDialogValues {
  int lengthEntry = 9;                                           // list 101: entry i = i + 1 half seconds
  int intervalEntry = 3;                                         // list 102
  bool aspect4x3 = true;                                         // radios 110 / 111
  int firstPlayEntry = 0;                                        // list 112: 0 show a menu, t play title t
  int vtsEntry = 0;                                              // list 114
  int menuEntry = 0;                                             // list 115: FirstPlayMenu
  int patternEntry = 0;                                          // list 113
  int titleCountEntry = 0;                                       // list 116
  bool useFolder = false;                                        // radio 103 (else radio 104)
  std::string folderText;                                        // edit 108
  std::string redText = "0", greenText = "0", blueText = "128";  // edits 105-107

  // Lists 114 and 115 are enabled only for First Play entry 0.
  bool MenuDetailEnabled() const { return firstPlayEntry == 0; }
  // Folder mode enables the folder box, colour mode R, G and B.
  bool FolderBoxEnabled() const { return useFolder; }
  bool ColourBoxesEnabled() const { return !useFolder; }
};

inline constexpr int kHalfSecondEntries = 120;
inline constexpr int kFirstPlayEntries = 100;  // show a menu + titles 1..99
inline constexpr int kVtsEntries = 99;
inline constexpr int kTitleCountEntries = 100;  // as many as title sets + 1..99

// Values shown when the dialog opens. A stored value that no list entry
// shows (only a damaged project file holds one) selects the nearest entry.
MainFeatureDialogValues MainFeatureDialogValuesOf(const Project& project);
// "ﾃﾞﾌｫﾙﾄ設定(&D)": every control to its default; the folder text stays.
void ApplyMainFeatureDefaults(MainFeatureDialogValues& values);

// kInputFolderNotFullMessage is the message of "設定(&S)" when the folder
// text is not a full path.
enum class StoreResult { Stored, FolderNotFull };
// "設定(&S)": checks the folder (in both source modes) and stores every
// setting, or stores nothing and returns FolderNotFull.
StoreResult StoreMainFeatureSettings(const MainFeatureDialogValues& values, Project& project);

// A colour component typed into R, G or B: decimal, limited to 0..255.
int ColourComponentOf(std::string_view text);

// --- List texts (UTF-8) ----------------------------------------------------

std::vector<std::string> HalfSecondEntryTexts();  // " 0.5", " 1.0", ... " 60.0"
std::vector<std::string> FirstPlayEntryTexts();  // "ﾒﾆｭｰを表示(ﾒﾆｭｰ詳細有効)", "ﾀｲﾄﾙ01を再生", ...
std::vector<std::string> VtsEntryTexts();       // " 01" ... " 99"
std::vector<std::string> FirstPlayMenuTexts();  // " ﾀｲﾄﾙ", " ﾙｰﾄ", ...
std::vector<std::string> PlaybackPatternTexts();
std::vector<std::string> TitleCountEntryTexts();  // "VTS数=ﾀｲﾄﾙ数 ← 推奨", "01" ... "99"

}  // namespace brambling
