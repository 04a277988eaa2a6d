// The film helper's decisions without a film: aspect and boxes, colour,
// filters, the peak video rate, the audio coding, chapter frames, language
// codes, and the stream files' own rules.
#include <gtest/gtest.h>

#include <fstream>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "film_codec/elementary_files.h"
#include "film_codec/language_codes.h"
#include "film_codec/title_plan.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::film_codec {
namespace {

using film::DisplayAspect;

TEST(FilmPlan, TheAspectIsWideFromOneAndAHalfToOne) {
  const struct {
    Ratio source;
    DisplayAspect expected;
  } cases[] = {
      {{4, 3}, DisplayAspect::Standard4x3}, {{149, 100}, DisplayAspect::Standard4x3},
      {{3, 2}, DisplayAspect::Wide16x9},    {{16, 9}, DisplayAspect::Wide16x9},
      {{40, 17}, DisplayAspect::Wide16x9},  {{1, 1}, DisplayAspect::Standard4x3},
      {{0, 1}, DisplayAspect::Standard4x3},
  };
  for (const auto& c : cases) EXPECT_EQ(AspectFor(c.source), c.expected) << c.source.num << ":" << c.source.den;
}

TEST(FilmPlan, ThePictureIsBoxedInEvenSizesNeverStretched) {
  const struct {
    Ratio source;
    DisplayAspect frame;
    int width, height, x, y;
  } cases[] = {
      {{16, 9}, DisplayAspect::Wide16x9, 720, 480, 0, 0},     {{4, 3}, DisplayAspect::Standard4x3, 720, 480, 0, 0},
      {{40, 17}, DisplayAspect::Wide16x9, 720, 362, 0, 58},    // 480 x (16/9) / (40/17) = 362.7
      {{16, 9}, DisplayAspect::Standard4x3, 720, 360, 0, 60},  // letterbox in 4:3
      {{4, 3}, DisplayAspect::Wide16x9, 540, 480, 90, 0},      // pillarbox in 16:9
      {{1, 1}, DisplayAspect::Standard4x3, 540, 480, 90, 0},  {{9, 16}, DisplayAspect::Wide16x9, 228, 480, 246, 0},
      {{2000, 1}, DisplayAspect::Wide16x9, 720, 2, 0, 238},  // never below two rows
      {{0, 1}, DisplayAspect::Wide16x9, 720, 480, 0, 0},     // unknown: the whole frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.source.num) + ":" + std::to_string(c.source.den));
    const PictureBox box = BoxFor(c.source, c.frame);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
    EXPECT_EQ(box.x, c.x);
    EXPECT_EQ(box.y, c.y);
    EXPECT_EQ(box.x % 2, 0);
    EXPECT_EQ(box.y % 2, 0);
    EXPECT_LE(box.x + box.width, kFrameWidth);
    EXPECT_LE(box.y + box.height, kFrameHeight);
  }
}

TEST(FilmPlan, TheSourcesColourIsReadFromItsTagsOrItsSize) {
  const struct {
    int colorspace, range, format, height;
    const char* matrix;
    bool fullRange, yuv;
  } cases[] = {
      {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 480, "bt709", false, true},
      {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, 1080, "bt709", false, true},
      {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, 576, "bt601", false, true},
      {AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUV420P, 1080, "bt601", true, true},
      {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUVJ420P, 480, "bt601", true, true},
      {AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P10LE, 2160, "bt2020", false, true},
      {AVCOL_SPC_RGB, AVCOL_RANGE_JPEG, AV_PIX_FMT_RGB24, 480, "bt601", true, false},
  };
  for (const auto& c : cases) {
    const SourceColour colour = ColourOf(c.colorspace, c.range, c.format, c.height);
    EXPECT_EQ(colour.matrix, c.matrix);
    EXPECT_EQ(colour.fullRange, c.fullRange);
    EXPECT_EQ(colour.yuv, c.yuv);
  }
}

// A film at 29.97 of the size and display aspect given.
VideoFacts FactsAt2997(int width, int height, Ratio displayAspect, bool interlaced) {
  VideoFacts facts;
  facts.width = width;
  facts.height = height;
  facts.frameRate = {30000, 1001};
  facts.displayAspect = displayAspect;
  facts.interlaced = interlaced;
  return facts;
}

TEST(FilmPlan, OnlyFilmsThatAreNot480iAt2997AreDeinterlaced) {
  VideoFacts ntsc = FactsAt2997(720, 480, {4, 3}, true);
  ntsc.topFieldFirst = false;
  const SourceColour colour{"bt601", false, true};
  const VideoPlan kept = PlanVideo(ntsc, std::nullopt, colour, true, false);
  EXPECT_TRUE(kept.keepInterlaced);
  EXPECT_FALSE(kept.deinterlace);
  EXPECT_FALSE(kept.topFieldFirst);
  EXPECT_EQ(kept.filters.find("yadif"), std::string::npos);
  EXPECT_NE(kept.filters.find("interl=1"), std::string::npos);
  EXPECT_EQ(kept.filters.find("pad="), std::string::npos);

  VideoFacts hd = ntsc;
  hd.width = 1920;
  hd.height = 1080;
  hd.displayAspect = {16, 9};
  const VideoPlan deinterlaced = PlanVideo(hd, std::nullopt, {"bt709", false, true}, true, true);
  EXPECT_TRUE(deinterlaced.deinterlace);
  EXPECT_EQ(deinterlaced.filters.rfind("yadif=", 0), 0u);
  EXPECT_NE(deinterlaced.filters.find("in_color_matrix=bt709"), std::string::npos);
  EXPECT_NE(deinterlaced.filters.find("out_color_matrix=bt709:out_range=limited"), std::string::npos);
  EXPECT_EQ(deinterlaced.convertMatrix, "bt709");
  EXPECT_NE(deinterlaced.filters.find("setsar=sar=32/27"), std::string::npos);

  // Kept in 4:3 when asked for 16:9: boxed, so no longer the film's own fields.
  const VideoPlan boxed = PlanVideo(ntsc, DisplayAspect::Wide16x9, colour, true, false);
  EXPECT_FALSE(boxed.keepInterlaced);
  EXPECT_TRUE(boxed.deinterlace);
  EXPECT_NE(boxed.filters.find("pad=w=720:h=480:x=90:y=0:color=black"), std::string::npos);
}

TEST(FilmPlan, FilmsOfAnotherMatrixAreScaledInTheirOwnAndChangedIntoBt601After) {
  const VideoFacts hd = FactsAt2997(1280, 720, {16, 9}, false);
  const VideoFacts ntsc = FactsAt2997(720, 480, {16, 9}, true);
  const struct {
    const char* what;
    VideoFacts facts;
    SourceColour colour;
    const char* convertMatrix;
    const char* scalerOut;
  } cases[] = {
      {"BT.709", hd, {"bt709", false, true}, "bt709", "out_color_matrix=bt709:out_range=limited"},
      {"BT.709 full range", hd, {"bt709", true, true}, "bt709", "in_range=full:out_color_matrix=bt709"},
      {"BT.2020", hd, {"bt2020", false, true}, "bt2020", "out_color_matrix=bt2020:out_range=limited"},
      {"BT.601", hd, {"bt601", false, true}, "", "out_color_matrix=bt601:out_range=limited"},
      {"R'G'B'", hd, {"bt709", false, false}, "", "out_color_matrix=bt601:out_range=limited"},
      // Fields kept as they are: a field's chroma lies elsewhere than a
      // picture's, so the scaler changes it.
      {"480i of BT.709", ntsc, {"bt709", false, true}, "", "out_color_matrix=bt601:out_range=limited"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VideoPlan plan = PlanVideo(c.facts, std::nullopt, c.colour, c.facts.interlaced, true);
    EXPECT_EQ(plan.convertMatrix, c.convertMatrix);
    EXPECT_NE(plan.pictureFilters.find(c.scalerOut), std::string::npos) << plan.pictureFilters;
  }
}

TEST(FilmPlan, ThePeakVideoRateIsWhatTheMuxRateLeavesAfterTheAudio) {
  EXPECT_EQ(PeakVideoRate({}), kMaxVideoBitRate);
  const int64_t one448 = PeakVideoRate({448000});
  EXPECT_GT(one448, 9'000'000);  // ffmpeg's DVD target: 9.0 Mbit/s beside 448 kbit/s, with room to spare
  EXPECT_LT(one448, 10'080'000 - 448'000);
  EXPECT_LT(PeakVideoRate({448000, 448000}), one448);
  EXPECT_LT(PeakVideoRate({192000, 192000}), PeakVideoRate({192000}));
  const std::vector<int> eight(8, 448000);
  EXPECT_GE(PeakVideoRate(eight), 1'000'000);
  EXPECT_LT(PeakVideoRate(eight), 10'080'000 - 8 * 448'000);
}

TEST(FilmPlan, Ac3At48kHzOfAtMost448kbitsAnd51PassesThroughAndEverythingElseIsEncoded) {
  const struct {
    const char* codec;
    int sampleRate;
    int64_t bitRate;
    int channels;
    bool lfe;
    bool passThrough;
    int outChannels;
    int outBitRate;
    const char* layout;
  } cases[] = {
      {"ac3", 48000, 448000, 6, true, true, 6, 448000, ""},
      {"ac3", 48000, 192000, 2, false, true, 2, 192000, ""},
      {"ac3", 48000, 640000, 6, true, false, 6, 448000, "5.1"},
      {"ac3", 44100, 192000, 2, false, false, 2, 192000, "stereo"},
      {"ac3", 48000, 0, 2, false, false, 2, 192000, "stereo"},
      {"eac3", 48000, 192000, 2, false, false, 2, 192000, "stereo"},
      {"aac", 44100, 128000, 1, false, false, 1, 192000, "mono"},
      {"aac", 48000, 128000, 2, false, false, 2, 192000, "stereo"},
      {"flac", 48000, 0, 8, true, false, 6, 448000, "5.1"},
      {"pcm_s16le", 48000, 1536000, 3, false, false, 6, 448000, "5.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.channels));
    const AudioPlan plan = PlanAudio(c.codec, c.sampleRate, c.bitRate, c.channels, c.lfe);
    EXPECT_EQ(plan.passThrough, c.passThrough);
    EXPECT_EQ(plan.channels, c.outChannels);
    EXPECT_EQ(plan.bitRate, c.outBitRate);
    if (!plan.passThrough) {
      EXPECT_EQ(plan.layout, c.layout);
    }
  }
}

TEST(FilmPlan, ChapterMarksBecomeSortedFrameIndexesBeforeTheEnd) {
  EXPECT_EQ(ChapterFramesFor({}, 100), (std::vector<int64_t>{0}));
  EXPECT_EQ(ChapterFramesFor({45045, 0, 45045, 30030, 900000}, 100), (std::vector<int64_t>{0, 10, 15}));
  // To the nearest frame: 1,501 ticks is frame 0 (the first chapter), 1,502 frame 1.
  EXPECT_EQ(ChapterFramesFor({1501}, 100), (std::vector<int64_t>{0}));
  EXPECT_EQ(ChapterFramesFor({1502}, 100), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(ChapterFramesFor({99 * 3003, 100 * 3003}, 100), (std::vector<int64_t>{0, 99}));
  EXPECT_EQ(ChapterFramesFor({-5, 100 * 3003}, 0), (std::vector<int64_t>{0, 100}));  // the length not yet known
}

TEST(FilmPlan, LanguageTagsBecomeTwoLetterCodes) {
  const struct {
    const char* tag;
    const char* code;
  } cases[] = {
      {"eng", "en"}, {"ENG", "en"}, {"jpn", "ja"}, {"fre", "fr"}, {"fra", "fr"},   {"ger", "de"},
      {"deu", "de"}, {"chi", "zh"}, {"zho", "zh"}, {"en", "en"},  {"und", ""},     {"mul", ""},
      {"zxx", ""},   {"", ""},      {"xyz", ""},   {"e", ""},     {"english", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TwoLetterLanguage(c.tag), c.code) << c.tag;
}

TEST(FilmPlan, Ac3FramesAreKnownByTheirHeaders) {
  auto frame = [](uint8_t rateAndSize, uint8_t bsid, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = 0x0B;
    bytes[1] = 0x77;
    bytes[4] = rateAndSize;
    bytes[5] = static_cast<uint8_t>(bsid << 3);
    return bytes;
  };
  const struct {
    std::vector<uint8_t> bytes;
    int bitRate;
  } cases[] = {
      {frame(0x14, 8, 768), 192000},   // frmsizecod 20: 192 kbit/s, 768 bytes at 48 kHz
      {frame(0x1E, 8, 1792), 448000},  // frmsizecod 30: 448 kbit/s
      {frame(0x1F, 6, 1792), 448000},
      {frame(0x14, 8, 700), 0},   // not whole
      {frame(0x54, 8, 768), 0},   // 44.1 kHz
      {frame(0x14, 16, 768), 0},  // E-AC-3
      {frame(0x26, 8, 768), 0},   // no such frame size code
      {std::vector<uint8_t>{0x0B, 0x77, 0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Ac3FrameBitRate(c.bytes.data(), c.bytes.size()), c.bitRate);
}

TEST(FilmPlan, AGopWithoutASequenceHeaderGetsTheLastOneWithItsExtensions) {
  test::TempFolder folder;
  const std::vector<uint8_t> sequence = {0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, 0x34, 0, 0, 1, 0xB5, 0x14, 0x8A};
  const std::vector<uint8_t> gop = {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40};
  const std::vector<uint8_t> picture = {0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8, 0, 0, 1, 0x01, 0x22};
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  };
  const std::vector<uint8_t> first = join({sequence, gop, picture});
  const std::vector<uint8_t> second = join({picture});
  const std::vector<uint8_t> third = join({gop, picture});
  VideoEsFile file(folder / "video.m2v");
  for (const auto* packet : {&first, &second, &third, &first}) file.Write(packet->data(), packet->size());
  file.Close();
  EXPECT_EQ(file.pictures(), 4);
  EXPECT_EQ(file.gops(), 3);
  EXPECT_EQ(file.insertedSequenceHeaders(), 1);
  const std::vector<uint8_t> expected = join({first, second, sequence, gop, picture, first});
  const std::string written = test::ReadText(folder / "video.m2v");
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected);
}

TEST(FilmPlan, AnAc3StreamIsCutAtAWholeFrame) {
  test::TempFolder folder;
  Ac3File file(folder / "audio.ac3");
  const std::vector<uint8_t> a(768, 1);
  const std::vector<uint8_t> b(768, 2);
  file.WriteFrame(a.data(), a.size());
  file.WriteFrame(b.data(), b.size());
  file.WriteFrame(a.data(), a.size());
  file.CloseAt(2);
  const std::string written = test::ReadText(folder / "audio.ac3");
  ASSERT_EQ(written.size(), 1536u);
  EXPECT_EQ(written[767], 1);
  EXPECT_EQ(written[768], 2);
}

}  // namespace
}  // namespace brambling::film_codec
