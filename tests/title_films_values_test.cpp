// The rows of "タイトル映像の設定" as rules: what a row shows, where dropped
// films go, the chapter marks every N minutes and as typed, and the frame
// each mark's GOP starts on.
#include "edit/title_films_values.h"

#include <gtest/gtest.h>

#include "disc/finished_build.h"

namespace brambling {
namespace {

constexpr int64_t kMinute = 60 * kFilmTicksPerSecond;

film::ProbeResult Probed(const std::string& path, int64_t durationTicks) {
  film::ProbeResult result;
  result.probe.file = path;
  result.probe.durationTicks = durationTicks;
  result.probe.video = {"h264", 720, 480, 30000, 1001, false, false, 16, 9};
  result.probe.audio = {{1, "aac", 2, 48000, 0, "eng"}, {2, "ac3", 6, 48000, 384000, ""}};
  return result;
}

TEST(TitleFilmsValues, ARowShowsTheFilmItsProbeAndItsMarks) {
  TitleFilmsValues values = TitleFilmsValuesOf({});
  EXPECT_EQ(TitleFilmRowTextsOf(values, 7).titleSet, "7");
  EXPECT_EQ(TitleFilmRowTextsOf(values, 7).film, "");
  ASSERT_TRUE(ChooseTitleFilm(values, 2, "/films/holiday.mp4"));
  EXPECT_EQ(TitleFilmRowTextsOf(values, 2).streams, "調べています...");
  StoreProbeResult(values, 2, Probed("/films/holiday.mp4", 10 * kMinute));
  values.films.byTitleSet[2].chapterTicks = {0, 3 * kMinute, 6 * kMinute, 9 * kMinute};
  const TitleFilmRowTexts row = TitleFilmRowTextsOf(values, 2);
  EXPECT_EQ(row.film, "holiday.mp4");
  EXPECT_EQ(row.duration, "0:10:00.000");
  EXPECT_EQ(row.streams, "720x480 29.97fps / eng 2ch, und 6ch");
  EXPECT_EQ(row.aspect, "自動");
  EXPECT_EQ(row.chapters, "4 (0:00:00.000, 0:03:00.000, 0:06:00.000, ...)");
}

TEST(TitleFilmsValues, AFailedProbeSaysWhatHappenedAndALateAnswerForAnotherFilmIsDropped) {
  TitleFilmsValues values;
  ChooseTitleFilm(values, 1, "/films/a.mp4");
  film::ProbeResult crashed;
  crashed.end = film::HelperEnd::Crashed;
  crashed.message = "映像ファイルが開けません.";
  crashed.reason = "/films/a.mp4: the helper ended by signal 11";
  crashed.probe.file = "/films/a.mp4";
  StoreProbeResult(values, 1, crashed);
  EXPECT_EQ(TitleFilmRowTextsOf(values, 1).streams,
            "映像ファイルが開けません. (/films/a.mp4: the helper ended by signal 11)");
  EXPECT_EQ(values.films.byTitleSet[1].durationTicks, 0);

  ChooseTitleFilm(values, 1, "/films/b.mp4");
  StoreProbeResult(values, 1, Probed("/films/a.mp4", kMinute));
  EXPECT_EQ(values.probes[1].stage, FilmProbeState::Stage::Probing);
  EXPECT_EQ(values.films.byTitleSet[1].durationTicks, 0);
}

TEST(TitleFilmsValues, DroppedFilmsTakeTheNextTitleSetsWithoutAFilmInOrder) {
  TitleFilmsValues values;
  ChooseTitleFilm(values, 2, "/f/kept.mp4");
  EXPECT_EQ(PlaceDroppedFilms(values, {"/f/a.mp4", "/f/b.mp4", "/f/c.mp4"}), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(values.films.Find(1)->hostPath, "/f/a.mp4");
  EXPECT_EQ(values.films.Find(2)->hostPath, "/f/kept.mp4");
  EXPECT_EQ(values.films.Find(4)->hostPath, "/f/c.mp4");
  // Past title set 99 nothing more is placed.
  EXPECT_EQ(PlaceDroppedFilms(values, {"/f/x.mp4", "/f/y.mp4"}, 99), (std::vector<int>{99}));
  EXPECT_FALSE(ChooseTitleFilm(values, 100, "/f/z.mp4"));
  EXPECT_FALSE(ChooseTitleFilm(values, 0, "/f/z.mp4"));
  ClearTitleFilm(values, 2);
  EXPECT_EQ(values.films.Find(2), nullptr);
  FilmList stored;
  StoreTitleFilms(values, stored);
  EXPECT_EQ(stored.byTitleSet.size(), 4u);
}

TEST(TitleFilmsValues, AFilmChosenAgainStartsItsMarksAgainAndKeepsItsAspect) {
  TitleFilmsValues values;
  ChooseTitleFilm(values, 1, "/f/a.mp4");
  values.films.byTitleSet[1].chapterTicks = {0, kMinute};
  values.films.byTitleSet[1].aspect = FilmAspect::Wide16x9;
  ChooseTitleFilm(values, 1, "/f/b.mp4");
  EXPECT_EQ(values.films.Find(1)->chapterTicks, (std::vector<int64_t>{0}));
  EXPECT_EQ(values.films.Find(1)->aspect, FilmAspect::Wide16x9);
}

TEST(TitleFilmsValues, ChaptersEveryNMinutesStopBeforeTheEnd) {
  struct Case {
    int minutes;
    int64_t duration;
    std::vector<int64_t> marks;
  } cases[] = {
      {3, 10 * kMinute, {0, 3 * kMinute, 6 * kMinute, 9 * kMinute}},
      {3, 9 * kMinute, {0, 3 * kMinute, 6 * kMinute}},
      {3, 9 * kMinute + 1, {0, 3 * kMinute, 6 * kMinute, 9 * kMinute}},
      {5, 2 * kMinute, {0}},
      {0, 10 * kMinute, {}},
      {3, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChaptersEvery(c.minutes, c.duration), c.marks) << c.minutes << " " << c.duration;
  // At most 99 marks.
  EXPECT_EQ(ChaptersEvery(1, 500 * kMinute).size(), size_t(kMaxFilmChapters));
}

TEST(TitleFilmsValues, TypedMarksAreReadSortedAndABadLineIsNamed) {
  std::string bad;
  EXPECT_EQ(ParseChapterLines("3:00\n 1:00:00.5 \n\n0:00:00.000, 01:30\n3:00", &bad),
            (std::vector<int64_t>{0, 90 * kFilmTicksPerSecond, 3 * kMinute, 3600 * kFilmTicksPerSecond + 45000}));
  EXPECT_EQ(ParseChapterLines(""), (std::vector<int64_t>{0}));
  EXPECT_EQ(ParseChapterLines("1:00\nten past\n", &bad), std::nullopt);
  EXPECT_EQ(bad, "ten past");
  const std::vector<int64_t> marks{0, 3 * kMinute, 3600 * kFilmTicksPerSecond + 45000};
  EXPECT_EQ(ParseChapterLines(ChapterLinesOf(marks)), marks);
}

TEST(TitleFilmsValues, AMarkShowsTheFrameItsGopStartsOn) {
  // 3:00 is frame 5394.6 of the 29.97 Hz title: its GOP starts on frame 5395.
  EXPECT_EQ(GopStartTicks(3 * kMinute), 5395 * 3003);
  EXPECT_EQ(GopStartTicks(0), 0);
  EXPECT_EQ(GopStartTicks(1501), 0);
  EXPECT_EQ(GopStartTicks(1502), 3003);
  EXPECT_EQ(GopStartText(3 * kMinute), "0:03:00.000 → 0:03:00.013 (#5395)");
}

TEST(TitleFilmsValues, TheGaugeFillsTheDiscAndWarnsWhenTheFilmsCannotFit) {
  TitleFilmsValues values;
  // Twenty minutes fill no disc: the rate stops at 8 Mbit/s and the disc is
  // far from full.
  ChooseTitleFilm(values, 1, "/f/a.mp4");
  StoreProbeResult(values, 1, Probed("/f/a.mp4", 20 * kMinute));
  DiscGauge gauge = DiscGaugeOf(values, 2, kSingleLayerSectors);
  EXPECT_EQ(gauge.videoRate, kHighestAverageVideoRate);
  EXPECT_TRUE(gauge.fits);
  EXPECT_GT(gauge.estimatedBytes, 20ull * 60 * 8000000 / 8);
  EXPECT_LT(gauge.estimatedBytes, gauge.discBytes / 2);
  EXPECT_EQ(gauge.discBytes, kSingleLayerSectors * 2048);
  EXPECT_EQ(gauge.text.substr(gauge.text.find(" / ")), " / 4.70 GB  平均 8.00 Mbit/s");
  EXPECT_EQ(gauge.warning, "");

  // Two hours take a lower rate that fills the disc.
  StoreProbeResult(values, 1, Probed("/f/a.mp4", 120 * kMinute));
  gauge = DiscGaugeOf(values, 2, kSingleLayerSectors);
  EXPECT_LT(gauge.videoRate, kHighestAverageVideoRate);
  EXPECT_GE(gauge.videoRate, kLowestFittingVideoRate);
  EXPECT_LE(gauge.estimatedBytes, gauge.discBytes);
  EXPECT_GT(gauge.estimatedBytes, gauge.discBytes * 95 / 100);

  // Five hours cannot fit: the check's own words.
  StoreProbeResult(values, 1, Probed("/f/a.mp4", 300 * kMinute));
  gauge = DiscGaugeOf(values, 2, kSingleLayerSectors);
  EXPECT_FALSE(gauge.fits);
  EXPECT_GT(gauge.estimatedBytes, gauge.discBytes);
  EXPECT_EQ(gauge.warning.rfind("映像がディスクに収まりません (平均 ", 0), 0u) << gauge.warning;
}

TEST(TitleFilmsValues, TheCheckReadsTheProbeAsItsOwn) {
  const FilmProbeSummary opened = CheckSummaryOf(Probed("/f/a.mp4", kMinute));
  EXPECT_TRUE(opened.opened);
  EXPECT_TRUE(opened.hasVideo);
  EXPECT_EQ(opened.durationTicks, kMinute);
  EXPECT_EQ(opened.audioChannels, (std::vector<int>{2, 6}));
  EXPECT_EQ(opened.audioBitRates, (std::vector<int64_t>{0, 384000}));
  film::ProbeResult failed;
  failed.end = film::HelperEnd::Failed;
  failed.message = "映像ファイルが開けません.";
  failed.reason = "/f/b.mp4: Invalid data found when processing input";
  const FilmProbeSummary refused = CheckSummaryOf(failed);
  EXPECT_FALSE(refused.opened);
  EXPECT_EQ(refused.problem, "映像ファイルが開けません. (/f/b.mp4: Invalid data found when processing input)");
}

}  // namespace
}  // namespace brambling
