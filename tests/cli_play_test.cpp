// brambling play, run as a program: what it prints per state and key, how
// a run ends, the snapshots it writes (the menu still equals what brambling
// render draws for the page), and its answers to what is not a disc.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model/item_boxes.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/pictures_fixtures.h"
#include "support/preview_runs.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;

// The arguments go into the shell line as they stand, so a caller quotes its own paths, and an
// empty string runs play with no folder at all. Only the home folder is quoted here.
test::CommandResult Play(const TempFolder& dir, const std::string& arguments) {
  return test::RunCommand(std::string(BRAMBLING_EXE) + " play " + arguments + " --home " +
                          test::ShellQuote(dir.path()));
}

// A final newline adds no empty line and an empty text gives an empty vector, but blank lines in
// the middle are kept, so a stray one shows up in a comparison.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Status 1 answers a folder that cannot be played, status 2 arguments that cannot be used. The
// cases with a bad key or range name the empty folder, which alone would give 1, so their 2 also
// shows that the arguments are judged before the folder.
TEST(PlayCommand, WhatIsNotADiscGetsAClearErrorAndBadArgumentsTheUsage) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "garbage");
  // The name is right and the content is not, so this case gets past the search for VIDEO_TS.IFO
  // and must fail later, with a different message.
  test::WriteFile(dir / "garbage/VIDEO_TS.IFO", std::string(4096, 'x'));
  std::filesystem::create_directories(dir / "empty");
  struct Case {
    std::string arguments;
    int status;
    std::string err;
  };
  // The picture is 720 wide, so its columns run from 0 to 719 and the click at x 720 is one past
  // the last.
  const Case cases[] = {
      {"'" + (dir / "missing") + "'", 1, "brambling play: " + (dir / "missing") + " does not exist\n"},
      {"'" + (dir / "empty") + "'", 1,
       "brambling play: " + (dir / "empty") + " is not a DVD-Video folder (it has no VIDEO_TS.IFO)\n"},
      {"'" + (dir / "garbage") + "'", 1,
       "brambling play: " + (dir / "garbage") + " cannot be played as a DVD-Video disc"},
      {"", 2, "brambling play: one VIDEO_TS folder is needed\n"},
      {"'" + (dir / "empty") + "' --keys up,jump", 2, "brambling play: unknown key 'jump'\n"},
      {"'" + (dir / "empty") + "' --keys wait:x", 2, "brambling play: unknown key 'wait:x'\n"},
      {"'" + (dir / "empty") + "' --keys click:720:10", 2, "brambling play: unknown key 'click:720:10'\n"},
      {"'" + (dir / "empty") + "' --range tv", 2, "brambling play: --range takes full or studio\n"},
  };
  for (const Case& c : cases) {
    const test::CommandResult o = Play(dir, c.arguments);
    EXPECT_EQ(o.exitCode, c.status) << c.arguments << "\n" << o.err;
    // Only the start is compared, because the garbage case gives its message without the ending.
    // An error text shorter than expected still fails, as substr then returns just what there is.
    EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
  }
}

// A title menu page over a picture, its first button an audio selection
// (the menu stays), then a button that ends playback; opaque highlight.
class PlayCommandDisc : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the tests share one disc and must leave it as it is; what
  // they write goes to names of their own in the same folder. The result is kept in built_ and
  // report_ for SetUp to judge.
  static void SetUpTestSuite() {
    dir_ = new TempFolder;
    const TempFolder& d = *dir_;
    // Red grows from left to right and green from top to bottom over a constant blue, so a shifted
    // or mirrored picture would not match: the top left pixel is 0x000060, the top right one
    // 0xFF0060.
    const test::RgbPicture picture = test::MakeRgbPicture(720, 480, [](int x, int y) {
      return static_cast<uint32_t>(((x * 255 / 719) << 16) | ((y * 255 / 479) << 8) | 0x60);
    });
    test::WriteFile(d / "back.bmp", test::MakeBmp(picture, {}));
    project_ = test::NewDriverProject().release();
    // Two menu buttons are given here, yet the tests expect four in all: a new page brings its
    // previous and next page link buttons along.
    const int page = test::AppendPage(*project_, TitleMenu, 0, KindRoot, {{SelectAudio, 0, 0}, {EndPlayback}});
    test::SetBackgroundPicture(*project_, page, test::ZDrive(d / "back.bmp"));
    // The snapshot test looks for exactly this colour, split into 0xE0, 0xC0 and 0x40, so change
    // both together. Full opacity matters there too: a blend with the picture would differ from
    // pixel to pixel.
    project_->pages[page].menuButtons.selectColour = 0xE0C040;
    project_->pages[page].menuButtons.selectTransparency = 15;
    std::string report;
    // The project file is written only once the disc is built. The snapshot test needs it, since
    // render draws from the project and play from the disc.
    built_ = test::BuildDiscInto(*project_, d, &report) && WriteProjectFile(*project_, d / "disc.prj") == 0;
    *report_ = report;
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete project_;
  }
  // A fatal failure in SetUp keeps the test body from running, so a failed build shows its report
  // instead of a string of play errors.
  void SetUp() override { ASSERT_TRUE(built_) << *report_; }

  static std::string Disc() { return "'" + (*dir_ / "VIDEO_TS") + "'"; }
  static TempFolder* dir_;
  static Project* project_;
  static bool built_;
  static std::string* report_;
};
TempFolder* PlayCommandDisc::dir_ = nullptr;
Project* PlayCommandDisc::project_ = nullptr;
bool PlayCommandDisc::built_ = false;
// The string has to exist before the suite is set up, because SetUpTestSuite assigns through this
// pointer.
std::string* PlayCommandDisc::report_ = new std::string;

// Six keys are given and the fifth, enter on button 2, ends playback. The sixth is therefore never
// pressed, and the end line counts 1 key left.
TEST_F(PlayCommandDisc, PrintsALinePerStateAndKeyAndHowTheRunEnded) {
  const test::CommandResult o = Play(*dir_, Disc() + " --keys down,up,enter,down,enter,up");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  // The buttons' boxes as the page lays them out.
  auto box = [](int button) {
    // The output numbers buttons from 1, the layout from 0. It also prints the last column and row
    // inside the box, hence the - 1: a box at x 10 with width 20 reads 10 to 29.
    const ItemRect r = MenuButtonRect(project_->pages[0], button - 1);
    return std::to_string(r.x) + "," + std::to_string(r.y) + "-" + std::to_string(r.x + r.width - 1) + "," +
           std::to_string(r.y + r.height - 1);
  };
  const std::string menu = "vmg-menu title-set 0 title 0 chapter 0 pgc 2 cell 1 ";
  auto at = [&](int button, const char* highlight) {
    return menu + "button " + std::to_string(button) + "/4 highlight " + highlight + " " + box(button);
  };
  // The run passes the title set and the cell before it rests at the still, and only from there on
  // do the lines carry the still's length. An activated highlight lasts for its own line: the next
  // arrow key shows a selected one again.
  const std::vector<std::string> expected = {
      "title-set vmg-menu title-set 0 title 0 chapter 0 pgc 0 cell 0 button 0/0 highlight none",
      "cell " + at(1, "selected"),
      "still " + at(1, "selected") + " still endless",
      "key down: button 2 selected | " + at(2, "selected") + " still endless",
      "key up: button 1 selected | " + at(1, "selected") + " still endless",
      // The audio selection keeps the menu where it is, button 1 selected.
      "key enter: button 1: SetSTN (51 01 00 80 00 00 04 00) | " + at(1, "activated") + " still endless",
      "key down: button 2 selected | " + at(2, "selected") + " still endless",
      "key enter: button 2: Exit (30 01 00 00 00 00 00 00) | " + at(2, "activated") + " still endless",
      "end stopped (1 keys left)",
  };
  // Comparing the whole list makes an extra, missing or misplaced line fail as well.
  EXPECT_EQ(lines, expected) << o.out;
}

TEST_F(PlayCommandDisc, JsonLinesCarryTheSameStates) {
  const test::CommandResult o = Play(*dir_, Disc() + " --json --keys down");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::vector<nlohmann::json> lines;
  // The parser throws on a line that is not JSON, so plain text mixed into the output fails the
  // test here.
  for (const std::string& line : Lines(o.out)) lines.push_back(nlohmann::json::parse(line));
  // Two lines lead to the menu, then come the still, the one key and the end. The assertion stops
  // the test before the fixed indexes below could reach past the list.
  ASSERT_EQ(lines.size(), 5u) << o.out;
  EXPECT_EQ(lines[2]["event"], "still");
  EXPECT_EQ(lines[2]["domain"], "vmg-menu");
  EXPECT_EQ(lines[2]["pgc"], 2);
  EXPECT_EQ(lines[2]["buttons"], 4);
  EXPECT_EQ(lines[2]["still"], "endless");
  EXPECT_EQ(lines[2]["highlight"]["kind"], "selected");
  EXPECT_EQ(lines[2]["highlight"]["x0"], 70);
  EXPECT_EQ(lines[2]["highlight"]["colours"], "321077F0");
  EXPECT_EQ(lines[3]["event"], "key");
  EXPECT_EQ(lines[3]["key"], "down");
  EXPECT_EQ(lines[3]["result"], "button 2 selected");
  EXPECT_EQ(lines[3]["accepted"], true);
  EXPECT_EQ(lines[3]["button"], 2);
  // The end object is compared as a whole, so a field added to it must be added here too.
  EXPECT_EQ(
      lines[4],
      nlohmann::json(
          {{"event", "end"}, {"reason", "keys-done"}, {"keysLeft", 0}, {"text", "the disc waits at this still"}}));
}

TEST_F(PlayCommandDisc, TheFolderThatHoldsVideoTsPlaysToo) {
  // Nothing creates deep/er/snaps beforehand, so the snapshot found below also shows that play
  // makes the missing folders itself.
  const test::CommandResult o = Play(*dir_, "'" + dir_->path() + "' --snap '" + (*dir_ / "deep/er/snaps") + "'");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The leading newline ties the match to the start of a line.
  EXPECT_NE(o.out.find("\nstill vmg-menu title-set 0 title 0 chapter 0 pgc 2 cell 1 button 1/4"), std::string::npos)
      << o.out;
  EXPECT_FALSE(test::ReadFile(*dir_ / "deep/er/snaps/001-still.png").empty());
}

// One common format lets the page, the mask and the snapshots be read pixel by pixel in the same
// way, whatever format each file was stored in.
QImage Load(const std::string& path) {
  return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
}

// The first button is selected at the still, so its box must differ from the rendered page and the
// rest of the picture must match it. The box is judged by colour, the rest by its signal-to-noise
// ratio.
TEST_F(PlayCommandDisc, SnapshotOfTheStillIsThePageAsRenderedWithTheSelectionColour) {
  const TempFolder& d = *dir_;
  // Page 1 on the command line is pages[0] here. The mask marks with non-zero pixels where the
  // highlight pattern lies.
  const std::string render = std::string(BRAMBLING_EXE) + " render '" + (d / "disc.prj") + "' --page 1 --out '" +
                             (d / "page.png") + "' --mask '" + (d / "mask.png") + "' --home '" + d.path() + "'";
  const test::CommandResult drawn = test::RunCommand(render);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  const test::CommandResult o = Play(d, Disc() + " --snap '" + (d / "snaps") + "' --keys down");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find(" snap " + (d / "snaps/001-still.png")), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(" snap " + (d / "snaps/002-down.png")), std::string::npos) << o.out;
  const QImage page = Load(d / "page.png"), mask = Load(d / "mask.png");
  const QImage still = Load(d / "snaps/001-still.png"), down = Load(d / "snaps/002-down.png");
  ASSERT_EQ(still.size(), QSize(720, 480));
  // The stored picture is 720 x 480; the file says its pixels are 8:9 (4:3).
  EXPECT_NEAR(double(QImage(QString::fromStdString(d / "snaps/001-still.png")).dotsPerMeterX()) /
                  QImage(QString::fromStdString(d / "snaps/001-still.png")).dotsPerMeterY(),
              9.0 / 8.0, 0.01);
  const ItemRect box = MenuButtonRect(project_->pages[0], 0);
  auto inBox = [&](int x, int y) {
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
  };
  double squared = 0;
  long count = 0;
  int patternPixels = 0, patternOff = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 720; ++x) {
      const QRgb shown = still.pixel(x, y);
      if (inBox(x, y)) {
        if (qRed(mask.pixel(x, y)) != 0) {
          // Each channel may be off by 3, which leaves room for rounding between RGB and the YCbCr
          // colours of a DVD. The comparison's result adds 1 for a pixel out of range.
          ++patternPixels;
          // Opaque selection: the pattern pixels are the selection colour.
          patternOff += std::abs(qRed(shown) - 0xE0) > 3 || std::abs(qGreen(shown) - 0xC0) > 3 ||
                        std::abs(qBlue(shown) - 0x40) > 3;
        }
        // Pixels in the box stay out of the error sum, since the highlight changes them on
        // purpose.
        continue;
      }
      const QRgb want = page.pixel(x, y);
      const double e =
          test::LumaOf(qRed(shown), qGreen(shown), qBlue(shown)) - test::LumaOf(qRed(want), qGreen(want), qBlue(want));
      squared += e * e;
      ++count;
    }
  }
  // An exact match would divide by zero and gets 99 instead. The limit of 40 dB allows a mean
  // squared error of about 6.5, or some 2.5 brightness levels out of 255.
  const double psnr = squared == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * count / squared);
  EXPECT_GE(psnr, 40.0);
  // The pattern must fill the whole box. This also keeps the next check from passing merely
  // because the mask was empty.
  EXPECT_EQ(patternPixels, box.width * box.height);
  EXPECT_EQ(patternOff, 0);
  // After "down" the first button shows the page again.
  EXPECT_NE(down.pixel(box.x + 5, box.y + 5), still.pixel(box.x + 5, box.y + 5));
  const QRgb unselected = down.pixel(box.x + 5, box.y + 5), rendered = page.pixel(box.x + 5, box.y + 5);
  EXPECT_NEAR(qGreen(unselected), qGreen(rendered), 6);
}

// The title repeats without ever reaching a menu, so the key finds no still to be pressed at. Play
// has to stop by itself, and that counts as a normal end with status 0.
TEST(PlayCommandEnds, AnEndlessTitleLoopWithoutStillsEndsAfterAThousandSteps) {
  TempFolder dir;
  auto project = test::NewDriverProject(1, 1);
  project->firstPlaySetting = 0x01000000;  // play title 1
  project->playbackPattern = 3;            // endless, never a menu
  test::AppendPage(*project, TitleSet, 0, KindRoot, {{PlayVtsTitle, 0}});
  std::string report;
  ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << report;
  const test::CommandResult o = Play(dir, "'" + (dir / "VIDEO_TS") + "' --keys enter");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "end no-still: 1,000 navigation steps without a still (1 keys left)");
  // Searching backwards from position 0 can match only at the start of the line, so the word may
  // still appear later in it.
  for (const std::string& line : lines) EXPECT_NE(line.rfind("still ", 0), 0u) << line;
}

TEST(PlayCommandEnds, ADiscLibdvdnavGivesUpOnEndsWithAClearError) {
  TempFolder dir;
  auto project = test::NewDriverProject();
  test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
  test::AppendPage(*project, TitleSet, 1, KindRoot, {{PlayVtsTitle, 0}});
  std::string report;
  ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << report;
  // First Play jumps to title 5 of two: libdvdnav's machine asserts.
  const std::string jump = {0x30, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00};
  // The sum is 1268, the offset of the eight bytes to replace, so the file has to be longer than
  // 1276 bytes for the assertion below.
  constexpr long kFirstPlayCommand = 0x400 + 0xEC + 8;
  // The BUP file is the backup of the IFO. Both get the same command, so it makes no difference
  // which of them is read.
  for (const char* name : {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VIDEO_TS.BUP"}) {
    std::string bytes = test::ReadText(dir / name);
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(kFirstPlayCommand + 8));
    // Eight bytes replace eight, so the size of the file and the offsets after them stay as they
    // were.
    bytes.replace(kFirstPlayCommand, 8, jump);
    test::WriteFile(dir / name, bytes);
  }
  const test::CommandResult o = Play(dir, "'" + (dir / "VIDEO_TS") + "'");
  EXPECT_EQ(o.exitCode, 1) << o.out;
  // The message is searched for and not compared whole, because a failing assert prints its own
  // text to the error output as well.
  EXPECT_NE(o.err.find("brambling play: libdvdnav gave up on this disc (it aborted)\n"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace brambling
