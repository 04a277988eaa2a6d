// The "オプション設定" dialog's values and rules: the eight encode options
// as the dialog shows them, with out-of-range fields repaired on opening,
// the defaults button, and what "設定(&S)" stores.
#pragma once

#include <string>
#include <vector>

#include "model/project.h"

namespace brambling {

inline constexpr int kBorderEntries = 51;      // " 0" ... " 50"
inline constexpr int kCorrectionEntries = 65;  // " -32" ... " +32"
inline constexpr int kCorrectionZeroEntry = 32;

struct EncodeOptionsValues {
  // The checked radio of each group as its field value (2, 1, 0), or -1
  // when none of the group is checked.
  int pictureQuality = 2;    // 116 "高画質（通常）" = 2, 117 "中画質" = 1, 118 "低画質" = 0
  int qualityTendency = 2;   // 119 "ｼｬｰﾌﾟ（通常）" = 2, 120 "ﾐﾄﾞﾙ" = 1, 134 "ｿﾌﾄ" = 0
  int borderEntry = 20;      // list 125: overscanMargin
  bool allowOverrun = true;  // check 126: strictBitLimit = 0
  int brightnessEntry = kCorrectionZeroEntry;  // list 127: brightness + 32
  int contrastEntry = kCorrectionZeroEntry;    // list 128
  int saturationEntry = kCorrectionZeroEntry;  // list 129

  bool operator==(const EncodeOptionsValues&) const = default;
};

// Opening: fields outside their ranges are shown repaired (quality and
// tendency 2, border 20, bit limit 0, corrections 0). The project itself
// changes only through StoreEncodeOptions.
EncodeOptionsValues EncodeOptionsValuesOf(const Project& project);
// "ﾃﾞﾌｫﾙﾄ設定(&D)".
void ApplyEncodeOptionsDefaults(EncodeOptionsValues& values);
// "設定(&S)": quality 2 if 116 is checked, else 1 if 117, else 0 (likewise
// the tendency); overscanMarginX = overscanMargin x 3 / 2.
void StoreEncodeOptions(const EncodeOptionsValues& values, Project& project);

// List texts (UTF-8).
std::vector<std::string> BorderEntryTexts();      // " %d"
std::vector<std::string> CorrectionEntryTexts();  // " %+d"

}  // namespace brambling
