#include "disc/finished_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "disc/disc_check.h"
#include "disc/main_feature_settings.h"
#include "model/page_store.h"
#include "model/project.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

TEST(FinishedDisc, SizesAreTheSingleLayerDiscOrBytes) {
  EXPECT_EQ(DiscSizeSectors("4.7G"), 2295104u);
  EXPECT_EQ(DiscSizeSectors("4700372992"), 4700372992u / 2048);
  EXPECT_EQ(DiscSizeSectors("2048"), 1u);
  for (const char* bad : {"", "4.7", "8.5G", "-1", "12k", "2047", "1e9"}) EXPECT_FALSE(DiscSizeSectors(bad)) << bad;
}

TEST(FinishedDisc, VolumeNameIsTheProjectNameInCapitalsDigitsAndUnderscores) {
  const struct {
    const char* path;
    const char* volume;
  } cases[] = {
      {"/x/holiday.prj", "HOLIDAY"},
      {"/x/My Film 2024.prj", "MY_FILM_2024"},
      {"/x/a.b.prj", "A_B"},
      {"/x/夏休み.prj", "_________"},  // three bytes a character, each mapped
      {"/x/abcdefghijklmnopqrstuvwxyz0123456789.prj", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
      {"/x/.prj", "_PRJ"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiscVolumeName(c.path), c.volume) << c.path;
}

TEST(FinishedDisc, TitleSetsRunToTheHighestWithAPageOrAFilm) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  FilmList films;
  EXPECT_EQ(FinishedTitleSetCount(*p, films), 1);
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  InsertPage(*p, 1, TitleSet, 2, KindRoot);  // title set 3
  EXPECT_EQ(FinishedTitleSetCount(*p, films), 3);
  films.byTitleSet[7] = Film{"/f.mp4"};
  EXPECT_EQ(FinishedTitleSetCount(*p, films), 7);
}

TEST(FinishedDisc, ATitleSetWithoutAFilmKeepsTheMainFeaturesColourAndLength) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  p->mainFeatureLength = 7;  // half seconds
  p->mainFeatureSource = PackMainFeatureSource({false, 0x12, 0x34, 0x56});
  EXPECT_EQ(PlainTitleOf(*p).rgb, 0x123456u);
  EXPECT_DOUBLE_EQ(PlainTitleOf(*p).seconds, 3.5);
  p->mainFeatureSource = PackMainFeatureSource({true, 0x12, 0x34, 0x56});
  p->mainFeatureLength = 0;
  EXPECT_EQ(PlainTitleOf(*p).rgb, 0u);  // pictures: black
  EXPECT_DOUBLE_EQ(PlainTitleOf(*p).seconds, 1.0);
}

TEST(FinishedDisc, AudioPassesThroughOrIsEncodedAtTheDvdRates) {
  const std::vector<int64_t> rates = FinishedAudioRates({{"ac3", 6, 48000, 448000},
                                                         {"ac3", 2, 48000, 640000},
                                                         {"ac3", 2, 44100, 192000},
                                                         {"aac", 2, 44100, 128000},
                                                         {"aac", 1, 48000, 64000},
                                                         {"dts", 6, 48000, 1536000}});
  EXPECT_EQ(rates, (std::vector<int64_t>{448000, 192000, 192000, 192000, 192000, 448000}));
  EXPECT_EQ(FinishedAudioRates({}), (std::vector<int64_t>{192000}));
}

TEST(FinishedDisc, TheVideoRateFillsTheDiscAndIsCapped) {
  const int64_t hour = 3600 * 90000LL;
  // An hour fits a single-layer disc at the cap.
  EXPECT_EQ(FittingVideoRate({{hour, {192000}}}, kSingleLayerSectors, 0), kHighestAverageVideoRate);
  // Three hours: about 4.7e9 * 8 / 1.05 / 10800 - 192000.
  const int64_t three = FittingVideoRate({{3 * hour, {192000}}}, kSingleLayerSectors, 0);
  EXPECT_NEAR(static_cast<double>(three), 2295104.0 * 2048 * 8 / 1.05 / 10800 - 192000, 1000);
  // Eight hours with two streams do not fit at 2.0 Mbit/s.
  EXPECT_LT(FittingVideoRate({{8 * hour, {448000, 192000}}}, kSingleLayerSectors, 0), kLowestFittingVideoRate);
  EXPECT_EQ(FittingVideoRate({{hour, {192000}}}, 10, 1 << 20), 0);
}

TEST(FinishedDisc, AnOutputFolderHoldsNothingADiscOrOtherFiles) {
  TempFolder temp;
  EXPECT_FALSE(InspectOutputFolder(temp / "none").exists);
  fs::create_directories(temp / "disc");
  EXPECT_TRUE(InspectOutputFolder(temp / "disc").exists);
  EXPECT_FALSE(InspectOutputFolder(temp / "disc").holdsDisc);
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "vts_02_3.vob"})
    WriteFile(temp / ("disc/" + std::string(name)), "x");
  OutputFolderState disc = InspectOutputFolder(temp / "disc/");
  EXPECT_TRUE(disc.holdsDisc);
  EXPECT_TRUE(disc.otherNames.empty());
  WriteFile(temp / "disc/notes.txt", "mine");
  fs::create_directories(temp / "disc/VTS_01_2.VOB");  // a folder is no disc file
  disc = InspectOutputFolder(temp / "disc");
  EXPECT_EQ(disc.otherNames, (std::vector<std::string>{"VTS_01_2.VOB", "notes.txt"}));
  WriteFile(temp / "file", "x");
  EXPECT_EQ(InspectOutputFolder(temp / "file").otherNames, (std::vector<std::string>{"file (not a folder)"}));
}

TEST(FilmCheck, ReportsFilmsThatCannotBeUsedMarksPastTheEndAndADiscThatDoesNotFit) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  FilmList films;
  films.byTitleSet[1] = Film{"/bad.mp4"};
  films.byTitleSet[2] = Film{"/audio-only.m4a"};
  films.byTitleSet[3] = Film{"/short.mp4", {0, 90000 * 4, 90000 * 10}};
  films.byTitleSet[4] = Film{"/long.mkv"};
  const FilmProber probe = [](const std::string& path) {
    FilmProbeSummary s;
    if (path == "/bad.mp4") {
      s.problem = "映像ファイルが開けません. (/bad.mp4: Invalid data found when processing input)";
      return s;
    }
    s.opened = true;
    s.hasVideo = path != "/audio-only.m4a";
    s.durationTicks = path == "/long.mkv" ? 90000LL * 3600 * 9 : 90000 * 5;
    s.audioCodecs = {"aac"};
    s.audioChannels = {2};
    s.audioSampleRates = {48000};
    s.audioBitRates = {128000};
    return s;
  };
  const std::vector<CheckFinding> findings = CheckFilms(*p, films, kSingleLayerSectors, probe);
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[0].kind, FindingKind::FilmUnreadable);
  EXPECT_EQ(FindingLine(findings[0]),
            "プロジェクト：VTS 1 の映像：映像ファイルが開けないか、デコードできません: /bad.mp4: "
            "映像ファイルが開けません. (/bad.mp4: Invalid data found when processing input)");
  EXPECT_EQ(findings[1].kind, FindingKind::FilmNoVideo);
  EXPECT_EQ(findings[2].kind, FindingKind::ChapterPastEnd);
  EXPECT_EQ(findings[2].index, 3);
  EXPECT_NE(findings[2].text.find("0:00:10.000"), std::string::npos) << findings[2].text;
  EXPECT_EQ(findings[3].kind, FindingKind::DiscDoesNotFit);
  EXPECT_EQ(FindingItemText(findings[3]), "設定");
  // The same films on a larger disc fit.
  EXPECT_EQ(CheckFilms(*p, films, kSingleLayerSectors * 4, probe).size(), 3u);
}

}  // namespace
}  // namespace brambling
