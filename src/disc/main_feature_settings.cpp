#include "disc/main_feature_settings.h"

#include <iterator>

#include "base/text_fields.h"
#include "disc/build_messages.h"

namespace brambling {

namespace {

static_assert(std::size(kPlaybackPatternTexts) == kPlaybackPatternCount);

constexpr PlaybackPattern kPlaybackPatterns[kPlaybackPatternCount] = {
    {kPlaybackPatternTexts[0], TitleEnd::NextTitle, TitleEnd::TitleMenu},
    {kPlaybackPatternTexts[1], TitleEnd::NextTitle, TitleEnd::RootMenu},
    {kPlaybackPatternTexts[2], TitleEnd::NextTitle, TitleEnd::EndPlayback},
    {kPlaybackPatternTexts[3], TitleEnd::NextTitle, TitleEnd::NextTitle},
    {kPlaybackPatternTexts[4], TitleEnd::TitleMenu, TitleEnd::TitleMenu},
    {kPlaybackPatternTexts[5], TitleEnd::RootMenu, TitleEnd::RootMenu},
    {kPlaybackPatternTexts[6], TitleEnd::EndPlayback, TitleEnd::EndPlayback},
    {kPlaybackPatternTexts[7], TitleEnd::SameTitle, TitleEnd::SameTitle},
};

}  // namespace

int32_t PackFirstPlaySetting(const FirstPlayChoice& choice) {
  uint32_t word = (static_cast<uint32_t>(choice.title & 0xFF) << 24) |
                  (static_cast<uint32_t>(choice.vtsIndex & 0xFF) << 8) | static_cast<uint32_t>(choice.menu & 0xFF);
  return static_cast<int32_t>(word);
}

FirstPlayChoice UnpackFirstPlaySetting(int32_t firstPlaySetting) {
  uint32_t word = static_cast<uint32_t>(firstPlaySetting);
  return FirstPlayChoice{static_cast<int>(word >> 24), static_cast<int>((word >> 8) & 0xFF),
                         static_cast<int>(word & 0xFF)};
}

const PlaybackPattern* PlaybackPatternOf(int pattern) {
  if (pattern < 0 || pattern >= kPlaybackPatternCount) return nullptr;
  return &kPlaybackPatterns[pattern];
}

int ChainTitleCount(int32_t titleCount, int titleSetCount) {
  if (titleCount < 1 || titleCount > 99) return titleSetCount;
  return titleCount;
}

MainFeatureSource UnpackMainFeatureSource(int32_t mainFeatureSource) {
  uint32_t word = static_cast<uint32_t>(mainFeatureSource);
  return MainFeatureSource{(word & 0x80000000u) != 0, static_cast<int>((word >> 16) & 0xFF),
                           static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
}

int32_t PackMainFeatureSource(const MainFeatureSource& source) {
  uint32_t word = (static_cast<uint32_t>(ClampInt(source.red, 0, 255)) << 16) |
                  (static_cast<uint32_t>(ClampInt(source.green, 0, 255)) << 8) |
                  static_cast<uint32_t>(ClampInt(source.blue, 0, 255));
  if (source.usePictures) word |= 0x80000000u;
  return static_cast<int32_t>(word);
}

}  // namespace brambling
