#include "model/film_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadText;
using test::RecordingSink;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

FilmList TwoFilms(const TempFolder& temp) {
  FilmList films;
  films.byTitleSet[1] = Film{temp / "films/a.mp4", {0, 90000 * 60}, FilmAspect::Auto, 90000 * 120};
  films.byTitleSet[7] = Film{"/elsewhere/b film.mkv", {0}, FilmAspect::Wide16x9, 450450};
  return films;
}

std::unique_ptr<Project> OnePageProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  return p;
}

class FilmListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "home");
    drives = DriveMap::Load(temp / "home", temp.slash());
  }
  TempFolder temp;
  DriveMap drives;
};

TEST(FilmMarks, AreSortedWithoutDuplicatesAndStartAtZero) {
  EXPECT_EQ(NormalChapterTicks({}), (std::vector<int64_t>{0}));
  EXPECT_EQ(NormalChapterTicks({300, 100, 300, 0, 200}), (std::vector<int64_t>{0, 100, 200, 300}));
  EXPECT_EQ(FilmTimeText(0), "0:00:00.000");
  EXPECT_EQ(FilmTimeText(90000 * 3723 + 45000), "1:02:03.500");
}

TEST(FilmMarks, TimesAreHoursMinutesSecondsAndMilliseconds) {
  const struct {
    const char* text;
    int64_t ticks;  // -1: refused
  } cases[] = {
      {"0:00", 0},
      {"1:30", 90000 * 90},
      {"01:30.5", 90000 * 90 + 45000},
      {"1:00:00", 324000000},
      {"2:05:07.123", (2 * 3600 + 5 * 60 + 7) * 90000LL + 123 * 90},
      {"90:00", 90000 * 5400},
      {"1:60", -1},
      {"1:5", -1},
      {"5", -1},
      {"1:00:00:00", -1},
      {"1:30.", -1},
      {"1:30.1234", -1},
      {"-1:30", -1},
      {"a:30", -1},
      {"", -1},
      {"1:0x", -1},
  };
  for (const auto& c : cases) {
    const std::optional<int64_t> t = ParseFilmTime(c.text);
    if (c.ticks < 0)
      EXPECT_FALSE(t) << c.text;
    else
      EXPECT_EQ(t, c.ticks) << c.text;
  }
}

TEST_F(FilmListTest, SidecarKeepsPathsRelativeInsideItsFolderAndAbsoluteElsewhere) {
  const FilmList films = TwoFilms(temp);
  const std::string text = FilmListToJson(films, temp.slash());
  EXPECT_NE(text.find("\"video\": \"films/a.mp4\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"video\": \"/elsewhere/b film.mkv\""), std::string::npos) << text;
  FilmList back;
  std::string error;
  ASSERT_TRUE(FilmListFromJson(text, temp.slash(), back, error)) << error;
  EXPECT_EQ(back, films);
}

TEST_F(FilmListTest, SavingAndOpeningCarryTheFilmsAndOpeningReplacesThem) {
  auto p = OnePageProject();
  RecordingSink sink;
  const std::string prj = temp / "home/a.prj";
  ASSERT_EQ(SaveProject(*p, TwoFilms(temp), drives, prj, sink), kProjectFileOk);
  EXPECT_TRUE(fs::exists(prj + ".films"));
  // The project file itself is exactly its fixed layout.
  EXPECT_EQ(fs::file_size(prj), kProjectFileSize);

  FilmList films;
  films.byTitleSet[3] = Film{"/old.mp4"};
  ASSERT_EQ(OpenProject(*p, films, drives, prj, sink), kProjectFileOk);
  EXPECT_EQ(films, TwoFilms(temp));

  // A project without a sidecar opens without films.
  ASSERT_EQ(SaveProject(*p, drives, temp / "home/plain.prj", sink), kProjectFileOk);
  ASSERT_EQ(OpenProject(*p, films, drives, temp / "home/plain.prj", sink), kProjectFileOk);
  EXPECT_TRUE(films.empty());
}

TEST_F(FilmListTest, SavingWithoutFilmsRemovesTheSidecar) {
  auto p = OnePageProject();
  RecordingSink sink;
  const std::string prj = temp / "home/a.prj";
  ASSERT_EQ(SaveProject(*p, TwoFilms(temp), drives, prj, sink), kProjectFileOk);
  ASSERT_EQ(SaveProject(*p, FilmList{}, drives, prj, sink), kProjectFileOk);
  EXPECT_FALSE(fs::exists(prj + ".films"));
}

TEST_F(FilmListTest, AFailedOpenKeepsTheFilmsAndAShortBodyClearsThem) {
  auto p = OnePageProject();
  RecordingSink sink;
  FilmList films = TwoFilms(temp);
  EXPECT_EQ(OpenProject(*p, films, drives, temp / "home/missing.prj", sink), kProjectFileCannotOpen);
  EXPECT_EQ(films, TwoFilms(temp));
  WriteFile(temp / "home/short.prj", "BRAMBLING0141PRJ");
  EXPECT_EQ(OpenProject(*p, films, drives, temp / "home/short.prj", sink), kProjectFileReadError);
  EXPECT_TRUE(films.empty());
}

TEST_F(FilmListTest, ABrokenSidecarIsReportedTheProjectOpensAndASaveKeepsTheBrokenText) {
  auto p = OnePageProject();
  RecordingSink sink;
  const std::string prj = temp / "home/a.prj";
  ASSERT_EQ(SaveProject(*p, drives, prj, sink), kProjectFileOk);
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"not JSON", "{\"version\": 1, \"films\": ["},
      {"title set 0", "{\"version\": 1, \"films\": [{\"vts\": 0, \"video\": \"a.mp4\"}]}"},
      {"title set twice",
       "{\"version\": 1, \"films\": [{\"vts\": 2, \"video\": \"a\"}, {\"vts\": 2, \"video\": \"b\"}]}"},
      {"bad aspect", "{\"version\": 1, \"films\": [{\"vts\": 2, \"video\": \"a\", \"aspect\": \"2:1\"}]}"},
      {"other version", "{\"version\": 9, \"films\": []}"},
  };
  for (const auto& c : cases) {
    WriteFile(prj + ".films", c.text);
    FilmList films = TwoFilms(temp);
    RecordingSink opened;
    ASSERT_EQ(OpenProject(*p, films, drives, prj, opened), kProjectFileOk) << c.why;
    EXPECT_TRUE(films.empty()) << c.why;
    ASSERT_EQ(opened.messages.size(), 1u) << c.why;
    EXPECT_EQ(opened.messages[0].title, "エラー");
    EXPECT_EQ(
        opened.messages[0].text.rfind("映像ファイルの一覧が読めません.\n映像なしで開きます.\n" + prj + ".films: ", 0),
        0u)
        << opened.messages[0].text;
  }
  ASSERT_EQ(SaveProject(*p, TwoFilms(temp), drives, prj, sink), kProjectFileOk);
  EXPECT_EQ(ReadText(prj + ".films.broken"), cases[4].text);
  FilmList films;
  ASSERT_EQ(OpenProject(*p, films, drives, prj, sink), kProjectFileOk);
  EXPECT_EQ(films, TwoFilms(temp));
}

TEST_F(FilmListTest, HistoryHasItsOwnSidecar) {
  auto p = OnePageProject();
  const std::string home = temp / "home/";
  ASSERT_TRUE(SaveHistory(*p, TwoFilms(temp), home));
  EXPECT_TRUE(fs::exists(home + "history.prj.films"));
  FilmList films;
  RecordingSink yes;
  ASSERT_EQ(LoadHistory(*p, films, home, yes), kProjectFileOk);
  EXPECT_EQ(films, TwoFilms(temp));
  // With no pages nothing is written, the films' file included.
  fs::remove(home + "history.prj.films");
  auto empty = NewZeroedProject();
  EXPECT_FALSE(SaveHistory(*empty, TwoFilms(temp), home));
  EXPECT_FALSE(fs::exists(home + "history.prj.films"));
}

}  // namespace
}  // namespace brambling
