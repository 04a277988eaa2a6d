#include "edit/encode_options_values.h"

#include <cstdio>

namespace brambling {
namespace {

int InRangeOr(int value, int low, int high, int fallback) { return value < low || value > high ? fallback : value; }

int CorrectionEntryOf(int value) { return InRangeOr(value, -32, 32, 0) + kCorrectionZeroEntry; }

int CorrectionOf(int entry) { return InRangeOr(entry, 0, kCorrectionEntries - 1, kCorrectionZeroEntry) - 32; }

// The stored value of a radio group: 2 when its first radio is checked, 1
// when its second is, 0 otherwise.
int GroupValue(int checked) { return checked == 2 ? 2 : (checked == 1 ? 1 : 0); }

}  // namespace

EncodeOptionsValues EncodeOptionsValuesOf(const Project& project) {
  EncodeOptionsValues values;
  values.pictureQuality = InRangeOr(project.pictureQuality, 0, 2, 2);
  values.qualityTendency = InRangeOr(project.qualityTendency, 0, 2, 2);
  values.borderEntry = InRangeOr(project.overscanMargin, 0, kBorderEntries - 1, 20);
  values.allowOverrun = InRangeOr(project.strictBitLimit, 0, 1, 0) == 0;
  values.brightnessEntry = CorrectionEntryOf(project.brightness);
  values.contrastEntry = CorrectionEntryOf(project.contrast);
  values.saturationEntry = CorrectionEntryOf(project.saturation);
  return values;
}

void ApplyEncodeOptionsDefaults(EncodeOptionsValues& values) { values = EncodeOptionsValues{}; }

void StoreEncodeOptions(const EncodeOptionsValues& values, Project& project) {
  project.pictureQuality = GroupValue(values.pictureQuality);
  project.qualityTendency = GroupValue(values.qualityTendency);
  project.overscanMargin = InRangeOr(values.borderEntry, 0, kBorderEntries - 1, 20);
  project.overscanMarginX = project.overscanMargin * 3 / 2;
  project.strictBitLimit = values.allowOverrun ? 0 : 1;
  project.brightness = CorrectionOf(values.brightnessEntry);
  project.contrast = CorrectionOf(values.contrastEntry);
  project.saturation = CorrectionOf(values.saturationEntry);
}

std::vector<std::string> BorderEntryTexts() {
  std::vector<std::string> texts;
  char text[16];
  for (int v = 0; v < kBorderEntries; ++v) {
    std::snprintf(text, sizeof text, " %d", v);
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<std::string> CorrectionEntryTexts() {
  std::vector<std::string> texts;
  char text[16];
  for (int v = -32; v <= 32; ++v) {
    std::snprintf(text, sizeof text, " %+d", v);
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace brambling
