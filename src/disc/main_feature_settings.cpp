#include "disc/main_feature_settings.h"

#include "base/text_fields.h"

namespace brambling {

namespace {

constexpr PlaybackPattern kPlaybackPatterns[kPlaybackPatternCount] = {
    {"次のﾀｲﾄﾙを再生  最後はﾀｲﾄﾙﾒﾆｭｰ", TitleEnd::NextTitle, TitleEnd::TitleMenu},
    {"次のﾀｲﾄﾙを再生  最後はﾙｰﾄﾒﾆｭｰ", TitleEnd::NextTitle, TitleEnd::RootMenu},
    {"次のﾀｲﾄﾙを再生  最後は再生終了", TitleEnd::NextTitle, TitleEnd::EndPlayback},
    {"ｴﾝﾄﾞﾚｽ再生  ﾒﾆｭｰには戻らない", TitleEnd::NextTitle, TitleEnd::NextTitle},
    {"ﾀｲﾄﾙ毎にﾀｲﾄﾙﾒﾆｭｰに戻る", TitleEnd::TitleMenu, TitleEnd::TitleMenu},
    {"ﾀｲﾄﾙ毎にﾙｰﾄﾒﾆｭｰに戻る", TitleEnd::RootMenu, TitleEnd::RootMenu},
    {"ﾀｲﾄﾙ毎に再生終了", TitleEnd::EndPlayback, TitleEnd::EndPlayback},
    {"ﾀｲﾄﾙ内ﾘﾋﾟｰﾄ  ﾒﾆｭｰには戻らない", TitleEnd::SameTitle, TitleEnd::SameTitle},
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
