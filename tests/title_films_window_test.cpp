// "タイトル映像の設定" driven offscreen: films dropped onto a row and onto
// the window, probed by the film helper while the window stays live, a
// film that is no film marking only its row, chapters every N minutes and
// as typed, and the films stored into the main window's project on "OK".
#include "ui/app/title_films_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "edit/chapter_menu_pages.h"
#include "edit/document.h"
#include "model/project_file.h"
#include "platform/host_paths.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/widget_fixtures.h"
#include "ui/app/main_window.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

// In 90000 ticks to the second (the chapter test counts half a second as 45000), a minute comes to
// 5,400,000.
constexpr int64_t kMinute = 60 * kFilmTicksPerSecond;

// Films made once for the whole program: two short ones with tagged audio,
// one of a little over three minutes (tiny pictures), and one that is no film.
class TitleFilmsWindowTest : public ::testing::Test {
 protected:
  // Encoding the films is slow, so it runs once for the suite. The tests only read the files, and
  // one that needs a film elsewhere copies it.
  static void SetUpTestSuite() {
    films_ = new TempFolder;
    // -nostdin keeps ffmpeg from reading the terminal the tests run in.
    const std::string make = "ffmpeg -nostdin -v error -f lavfi -i ";
    // The sine source is mono and tagged eng, which is what the stream column later shows as "eng
    // 1ch"; 30000/1001 pictures a second shows as 29.97fps.
    ASSERT_EQ(
        RunCommand(make + "testsrc=size=320x240:rate=30000/1001:duration=2 -f lavfi -i sine=duration=2 " +
                   "-c:v mpeg4 -c:a aac -metadata:s:a:0 language=eng -shortest " + ShellQuote(*films_ / "one.mp4"))
            .exitCode,
        0);
    // Size, language and channel count all differ from the first film, so a row that showed the
    // other film's answer would be noticed.
    ASSERT_EQ(RunCommand(make + "testsrc=size=352x240:rate=30000/1001:duration=1 -f lavfi -i sine=duration=1 " +
                         "-ac 6 -c:v mpeg4 -c:a ac3 -metadata:s:a:0 language=jpn -shortest " +
                         ShellQuote(*films_ / "two.mkv"))
                  .exitCode,
              0);
    // 190 seconds puts the three-minute mark inside the film and the six-minute mark outside it.
    // The coarsest quantiser and 64x48 pictures keep the file small.
    ASSERT_EQ(RunCommand(make + "color=size=64x48:rate=30000/1001:duration=190 -c:v mpeg4 -q:v 31 " +
                         ShellQuote(*films_ / "long.mp4"))
                  .exitCode,
              0);
    // The name ends in .mp4 but the content is 4096 letters, so only opening the file can show
    // that it is no film.
    std::ofstream(*films_ / "junk.mp4") << std::string(4096, 'J');
  }
  static void TearDownTestSuite() { delete films_; }

  // host_ is built from the path of home_, so home_ has to stay declared before it; members are
  // initialised in the order of declaration.
  TitleFilmsWindowTest() : host_(*HostContext::Create(home_.path())) {
    test::TestApplication();
    options_.filmHelperPath = BRAMBLING_FILM_HELPER;
  }
  static std::string FilmPath(const std::string& name) { return *films_ / name; }
  // The main window over project, its messages to sink, with this
  // fixture's films window options.
  std::unique_ptr<MainWindow> MainWindowOver(Project& project, MessageSink& sink, const std::string& jpegModule = "") {
    // The options hold only a pointer to sink, so the caller declares the sink before the window
    // and thereby destroys it after.
    MainWindowOptions options;
    options.messages = &sink;
    options.jpegModulePath = jpegModule;
    options.titleFilms = options_;
    return std::make_unique<MainWindow>(project, host_, options);
  }

  // Plays the two events of a real drag: the enter event has to be accepted before the drop is
  // sent. sendEvent returns after the handler has run, so data may live on the stack. The point at
  // is in the coordinates of target.
  static void Drop(QWidget* target, const std::vector<std::string>& paths, QPoint at = {5, 5}) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  // Title sets count from 1 and table rows from 0, hence vts - 1. A cell without an item reads as
  // empty text, the same as a cleared one.
  static QString Cell(TitleFilmsWindow& window, int vts, int column) {
    QTableWidgetItem* item = Find<QTableWidget>(&window, "filmTable")->item(vts - 1, column);
    return item ? item->text() : QString();
  }
  // qWaitFor keeps the event loop turning, without which the helper's answers could not be
  // delivered. After 30 seconds the check fails instead of hanging the run.
  static void WaitForProbes(TitleFilmsWindow& window) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Probing(); }, 30000));
  }
  static void Click(QWidget* window, const char* name) {
    QTest::mouseClick(Find<QPushButton>(window, name), Qt::LeftButton);
  }

  // Static because SetUpTestSuite runs before the first fixture object exists; TearDownTestSuite
  // deletes the folder after the last test.
  static TempFolder* films_;
  TempFolder home_;
  HostContext host_;
  TitleFilmsOptions options_;
};
TempFolder* TitleFilmsWindowTest::films_ = nullptr;

TEST_F(TitleFilmsWindowTest, SeveralFilmsDroppedOntoTheWindowTakeOneTitleSetEachAndShowTheirStreams) {
  TitleFilmsWindow window(nullptr, host_, {}, options_);
  window.show();
  EXPECT_EQ(window.windowTitle(), "タイトル映像の設定");
  // A DVD holds at most 99 title sets, and each has its row from the start, whether or not it has
  // a film.
  EXPECT_EQ(Find<QTableWidget>(&window, "filmTable")->rowCount(), 99);
  EXPECT_EQ(Cell(window, 99, 0), "99");
  // A drop on the window itself names no row, so the two films go to title sets 1 and 2 in the
  // order given.
  Drop(&window, {FilmPath("one.mp4"), FilmPath("two.mkv")});
  // The window answers while the helper probes.
  EXPECT_EQ(Cell(window, 1, 1), "one.mp4");
  // No event loop has run between the drop and these checks, so the names must come from the drop
  // handler and not from a probe's answer.
  EXPECT_EQ(Cell(window, 2, 1), "two.mkv");
  WaitForProbes(window);
  EXPECT_EQ(Cell(window, 1, 3), "320x240 29.97fps / eng 1ch");
  EXPECT_EQ(Cell(window, 2, 3), "352x240 29.97fps / jpn 6ch");
  // Only the start is compared, since the length of an encoded film need not be exactly two
  // seconds.
  EXPECT_TRUE(Cell(window, 1, 2).startsWith("0:00:0")) << Cell(window, 1, 2).toStdString();
  // A film without marks of its own still counts one chapter, at its beginning.
  EXPECT_EQ(Cell(window, 1, 5), "1 (0:00:00.000)");
  const FilmList& films = window.values().films;
  ASSERT_EQ(films.byTitleSet.size(), 2u);
  EXPECT_EQ(films.Find(1)->hostPath, FilmPath("one.mp4"));
  EXPECT_GT(films.Find(1)->durationTicks, kFilmTicksPerSecond);
}

TEST_F(TitleFilmsWindowTest, AFilmDroppedOntoARowReplacesThatRowsFilmAndAFilmThatIsNoFilmMarksOnlyItsRow) {
  FilmList start;
  // Only the path is given, with no length or streams; the window has to probe the films it is
  // opened with as well as those dropped later.
  start.byTitleSet[1].hostPath = FilmPath("one.mp4");
  TitleFilmsWindow window(nullptr, host_, start, options_);
  window.show();
  auto* table = Find<QTableWidget>(&window, "filmTable");
  // visualItemRect answers in viewport coordinates, so the drop goes to the viewport and not to
  // the table. Row index 2 is title set 3.
  const QRect third = table->visualItemRect(table->item(2, 1));
  Drop(table->viewport(), {FilmPath("junk.mp4")}, third.center());
  EXPECT_EQ(Cell(window, 3, 1), "junk.mp4");
  WaitForProbes(window);
  EXPECT_EQ(Cell(window, 1, 3), "320x240 29.97fps / eng 1ch");
  EXPECT_FALSE(Cell(window, 3, 3).isEmpty());
  // The streams cell then holds some text of its own, but not the "fps" that a probed film shows.
  EXPECT_FALSE(Cell(window, 3, 3).contains("fps")) << Cell(window, 3, 3).toStdString();
  // The drop also makes its row the current one, which the row buttons then act on.
  EXPECT_EQ(window.CurrentTitleSet(), 3);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(TitleFilmsWindowTest, AWindowClosedWhileItsFilmsAreProbedTakesNoAnswer) {
  {
    auto window = std::make_unique<TitleFilmsWindow>(nullptr, host_, FilmList{}, options_);
    window->show();
    Drop(window.get(), {FilmPath("one.mp4"), FilmPath("long.mp4")});
    Find<QSpinBox>(window.get(), "chapterMinutes")->setValue(1);
    // Makes sure the probes are still running when the scope ends and destroys the window;
    // otherwise the test would prove nothing.
    EXPECT_TRUE(window->Probing());
  }
  // The answers arrive after the window has gone.
  QTest::qWait(2000);
  // Nothing is left to compare: the test passes if an answer delivered to the destroyed window
  // does not bring the process down.
  SUCCEED();
}

TEST_F(TitleFilmsWindowTest, ChaptersEveryThreeMinutesAndTypedMarksShowWhereTheirGopsStart) {
  TitleFilmsWindow window(nullptr, host_, {}, options_);
  window.show();
  Drop(&window, {FilmPath("long.mp4")});
  WaitForProbes(window);
  Find<QSpinBox>(&window, "chapterMinutes")->setValue(3);
  Click(&window, "chaptersEvery");
  // Marks fall at 0 and 180 seconds; the next, at 360, would lie past the end of the 190-second
  // film.
  EXPECT_EQ(window.values().films.Find(1)->chapterTicks, (std::vector<int64_t>{0, 3 * kMinute}));
  auto* gops = Find<QListWidget>(&window, "gopStarts");
  ASSERT_EQ(gops->count(), 2);
  // Picture 5395 starts at 5395 * 1001 / 30000 = 180.013 s and is the first one not before the
  // mark; picture 5394 starts at 179.980 s.
  EXPECT_EQ(gops->item(1)->text(), "0:03:00.000 → 0:03:00.013 (#5395)");
  EXPECT_EQ(Cell(window, 1, 5), "2 (0:00:00.000, 0:03:00.000)");
  // Each mark's picture comes from the film helper.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.ThumbnailsDone() >= 2; }, 30000));
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(gops->item(i)->icon().isNull()) << i;

  auto* marks = Find<QPlainTextEdit>(&window, "chapterMarks");
  marks->selectAll();
  // Typed out of order on purpose: the marks are stored sorted, with 0 added in front. "0:30.5"
  // becomes 30 * 90000 + 45000 = 2,745,000 ticks.
  for (const char* line : {"1:00", "0:30.5"}) {
    QTest::keyClicks(marks, line);
    QTest::keyClick(marks, Qt::Key_Return);
  }
  Click(&window, "applyChapters");
  EXPECT_EQ(window.values().films.Find(1)->chapterTicks,
            (std::vector<int64_t>{0, 30 * kFilmTicksPerSecond + 45000, kMinute}));
  // One bad line refuses the whole text: the valid "1:00" is not applied either, and the three
  // chapters from before remain.
  marks->setPlainText("1:00\nlater");
  Click(&window, "applyChapters");
  EXPECT_EQ(Find<QLabel>(&window, "chapterProblem")->text(), "時刻ではありません: later");
  EXPECT_EQ(window.values().films.Find(1)->chapterTicks.size(), 3u);
  // OK stays closed until the marks are times.
  Click(&window, "filmsOk");
  EXPECT_TRUE(window.isVisible());

  Find<QComboBox>(&window, "filmAspect")->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it itself.
  emit Find<QComboBox>(&window, "filmAspect")->activated(2);
  EXPECT_EQ(Cell(window, 1, 4), "16:9");
}

TEST_F(TitleFilmsWindowTest, ChooseAndClearGoThroughTheRowsButtons) {
  // The hook stands in for the modal file chooser. It is set before the window is constructed from
  // options_.
  options_.chooseFilm = [](QWidget*) { return std::optional<std::string>(FilmPath("two.mkv")); };
  TitleFilmsWindow window(nullptr, host_, {}, options_);
  window.show();
  // Neither button takes a title set; both work on the selected row, here 5.
  window.SelectTitleSet(5);
  Click(&window, "chooseFilm");
  EXPECT_EQ(window.values().films.Find(5)->hostPath, FilmPath("two.mkv"));
  WaitForProbes(window);
  Click(&window, "clearFilm");
  EXPECT_TRUE(window.values().films.empty());
  EXPECT_EQ(Cell(window, 5, 1), "");
}

TEST_F(TitleFilmsWindowTest, TheProgramsOwnChooserListsFilms) {
  fs::copy_file(FilmPath("one.mp4"), home_ / "clip.mp4");
  std::ofstream(home_ / "notes.txt") << "x";
  TitleFilmsWindow window(nullptr, host_, {}, options_);
  window.show();
  // Registered before the click, because the click does not return until the modal chooser has
  // closed.
  test::WhenModalOpens([](QWidget* chooser) {
    auto* files = chooser->findChild<QListWidget*>("id104");
    ASSERT_NE(files, nullptr);
    QStringList names;
    for (int i = 0; i < files->count(); ++i) names << files->item(i)->text();
    EXPECT_TRUE(names.contains("clip.mp4")) << names.join(",").toStdString();
    // The text file in the same folder must be left out of the list.
    EXPECT_FALSE(names.contains("notes.txt"));
    files->setCurrentRow(names.indexOf("clip.mp4"));
    QTest::mouseClick(chooser->findChild<QPushButton*>("id1"), Qt::LeftButton);
  });
  Click(&window, "chooseFilm");
  // No row was selected, so the film goes to title set 1.
  ASSERT_NE(window.values().films.Find(1), nullptr);
  EXPECT_EQ(fs::path(window.values().films.Find(1)->hostPath).filename(), "clip.mp4");
  WaitForProbes(window);
}

TEST_F(TitleFilmsWindowTest, OkStoresTheFilmsIntoTheOpenProjectAndCancelLeavesThem) {
  std::unique_ptr<Project> project = NewZeroedProject();
  test::RecordingSink sink;
  const std::unique_ptr<MainWindow> opened = MainWindowOver(*project, sink);
  MainWindow& main = *opened;
  main.show();
  auto* command = main.findChild<QAction*>("titleFilmsCommand");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text(), "タイトル映像の設定...");
  // Cancel comes first: it has to leave the project at 0 films, which could not be told apart once
  // "OK" had stored its two.
  for (const char* button : {"filmsCancel", "filmsOk"}) {
    test::WhenModalOpens([this, button](QWidget* modal) {
      auto* window = static_cast<TitleFilmsWindow*>(modal);
      Drop(window, {FilmPath("one.mp4"), FilmPath("two.mkv")});
      WaitForProbes(*window);
      Click(window, button);
    });
    // trigger() returns only when the dialog has closed, so the films can be compared right after
    // it.
    command->trigger();
    EXPECT_EQ(main.films().byTitleSet.size(), std::string(button) == "filmsOk" ? 2u : 0u) << button;
  }
  // The probed length is stored along with the path.
  EXPECT_GT(main.films().Find(2)->durationTicks, 0);
}

TEST_F(TitleFilmsWindowTest, TheGaugeShowsTheDiscAndTheRateItsFilmsTake) {
  TitleFilmsWindow window(nullptr, host_, {}, options_);
  window.show();
  Drop(&window, {FilmPath("long.mp4")});
  WaitForProbes(window);
  const QString gauge = Find<QLabel>(&window, "discGauge")->text();
  // Only the tail is compared, leaving the used size free. At 8.00 Mbit/s, 190 seconds take about
  // 0.19 GB, some 4 percent of the disc, so no warning is expected.
  EXPECT_TRUE(gauge.endsWith(" / 4.70 GB  平均 8.00 Mbit/s")) << gauge.toStdString();
  EXPECT_GT(Find<QProgressBar>(&window, "discGaugeBar")->value(), 0);
  EXPECT_EQ(Find<QLabel>(&window, "discWarning")->text(), "");
}

TEST_F(TitleFilmsWindowTest, TheCheckWindowListsTheFilmsFindings) {
  std::unique_ptr<Project> project = NewZeroedProject();
  test::RecordingSink sink;
  const std::unique_ptr<MainWindow> opened = MainWindowOver(*project, sink, BRAMBLING_BL_EXT);
  MainWindow& main = *opened;
  main.films().byTitleSet[1].hostPath = FilmPath("junk.mp4");
  main.films().byTitleSet[2].hostPath = FilmPath("one.mp4");
  // The film lasts two seconds, so a chapter at ten lies beyond its end and must be reported.
  main.films().byTitleSet[2].chapterTicks = {0, 10 * kFilmTicksPerSecond};
  QStringList rows;
  test::WhenModalOpens([&rows](QWidget* check) {
    auto* list = check->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(2);
    // Without closing the check window, trigger() below would not return. The rows are copied out
    // first, as the list belongs to that window.
    check->close();
  });
  main.findChild<QAction*>("checkCommand")->trigger();
  EXPECT_TRUE(
      rows.filter("映像ファイルが開けないか、デコードできません: " + QString::fromStdString(FilmPath("junk.mp4")))
          .size() == 1)
      << rows.join("\n").toStdString();
  EXPECT_EQ(rows.filter("チャプター 0:00:10.000 が映像の長さ").size(), 1) << rows.join("\n").toStdString();
}

TEST_F(TitleFilmsWindowTest, TheChapterMenuIsMadeFromTheFilmAsOneStep) {
  std::unique_ptr<Project> project = NewZeroedProject();
  test::RecordingSink sink;
  const std::unique_ptr<MainWindow> opened = MainWindowOver(*project, sink);
  MainWindow& main = *opened;
  test::WhenModalOpens([this](QWidget* modal) {
    auto* window = static_cast<TitleFilmsWindow*>(modal);
    Drop(window, {FilmPath("long.mp4")});
    WaitForProbes(*window);
    Find<QSpinBox>(window, "chapterMinutes")->setValue(3);
    Click(window, "chaptersEvery");
    Click(window, "makeChapterMenu");
    EXPECT_EQ(Find<QLabel>(window, "chapterProblem")->text(), "チャプターメニューを作成しました.");
    Click(window, "filmsOk");
  });
  main.findChild<QAction*>("titleFilmsCommand")->trigger();
  ASSERT_EQ(project->pageCount, 1);
  const MenuPage& page = project->pages[0];
  EXPECT_EQ(page.kind, KindChapter);
  // Page indices count title sets from 0, so this is title set 1, the row the film was dropped
  // onto.
  EXPECT_EQ(page.vtsIndex, 0);
  EXPECT_EQ(page.menuButtonCount, 2);
  for (int chapter : {1, 2}) {
    const std::string picture = host_.programDirectory.host + ChapterPictureName("", 1, chapter);
    EXPECT_TRUE(fs::exists(picture)) << picture;
    // The project stores the picture's path in DOS form, so the host path is converted before
    // comparing.
    EXPECT_EQ(std::string(project->slotPath[LabelSlot(*project, 0, chapter)]), *host_.drives.ToDos(picture));
    // ffprobe reads the content, so a file that merely bears the right name does not pass.
    const test::CommandResult probed =
        RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + ShellQuote(picture));
    EXPECT_EQ(probed.out, "mjpeg\n");
  }
  EXPECT_EQ(main.films().Find(1)->chapterTicks, (std::vector<int64_t>{0, 3 * kMinute}));
  ASSERT_TRUE(main.document().CanUndo());
  EXPECT_EQ(main.document().UndoLabel(), "チャプターメニュー作成");
  // A single undo has to take back the page with its buttons and pictures; more than one recorded
  // step would leave the page count at 1.
  main.document().Undo();
  EXPECT_EQ(project->pageCount, 0);
}

}  // namespace
}  // namespace brambling
