// The disc preview on a disc made by other tools in the test: ffmpeg
// encodes the menu, still and title videos, spumux adds the buttons'
// subpicture (highlight and select pictures), dvdauthor writes the disc: a
// menu of two buttons, one playing the title, one showing a still for two
// seconds that then returns to the menu.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "preview/disc_preview.h"
#include "support/dvd_player.h"
#include "support/outside_program.h"
#include "support/preview_runs.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::Ending;
using test::PreviewRun;
using test::RunInChild;
using test::RunToRest;
using test::TempFolder;

// The colours are plain 0xRRGGBB with a zero alpha byte. They are used both to make the disc and
// to check what the preview shows.
constexpr QRgb kBackground = 0x204080;
constexpr QRgb kHighlight = 0xFFC800;  // spumux "highlight": the selected button
constexpr QRgb kSelect = 0x00C864;     // spumux "select": the activated button
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kButtons[2] = {{100, 100, 300, 150}, {100, 200, 300, 250}};

void WriteButtonsPicture(const std::string& path, QRgb colour) {
  // The alpha channel is what separates the two boxes from the rest, which stays transparent and
  // lets the menu's video through.
  QImage image(720, 480, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // fillRect takes a width and height, so a box from 100 to 300 fills columns 100 to 299. QColor
  // ignores the alpha byte of a QRgb and makes the fill opaque.
  for (const Box& b : kButtons) painter.fillRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, QColor(colour));
  // The painter must let go of the image before it is saved.
  painter.end();
  image.save(QString::fromStdString(path), "PNG");
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  // A fatal failure in this helper returns from the helper alone; the caller carries on.
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

class OtherToolDisc : public ::testing::Test {
 protected:
  // Builds the disc once for the suite, each tool reading files that the step before it wrote. A
  // failed command is noted in failure_ and ends the setup, and SetUp then fails each test with
  // that message.
  static void SetUpTestSuite() {
    dir_ = new TempFolder;
    const TempFolder& d = *dir_;
    // One ffmpeg run encodes the three videos.
    char colour[32];
    std::snprintf(colour, sizeof colour, "color=c=0x%06X", kBackground);
    const std::string frame = ":s=720x480:r=30000/1001";
    // The input number follows the order of the -i options in the command: 0 is the menu colour, 1
    // the still colour, 2 the moving test picture. The frame counts come back in the test that
    // expects 30 + 15 pictures.
    auto output = [&](int input, int frames, const std::string& name) {
      return " -map " + std::to_string(input) + " -frames:v " + std::to_string(frames) +
             " -target ntsc-dvd -aspect 4:3 -an '" + (d / name) + "'";
    };
    const std::string encode = "ffmpeg -v error -y -f lavfi -i " + std::string(colour) + frame +
                               " -f lavfi -i color=c=0x806020" + frame + " -f lavfi -i testsrc=d=5" + frame +
                               output(0, 15, "menu.mpg") + output(1, 15, "still.mpg") + output(2, 30, "title.mpg");
    if (const test::CommandResult run = test::RunCommand(encode); run.exitCode != 0) {
      *failure_ = encode + ": " + run.err;
      return;
    }
    // The picture for the normal state is fully transparent, so a button that is not selected
    // shows just the video.
    QImage none(720, 480, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    none.save(QString::fromStdString(d / "normal.png"), "PNG");
    WriteButtonsPicture(d / "highlight.png", kHighlight);
    WriteButtonsPicture(d / "select.png", kSelect);
    std::string buttons;
    for (int i = 0; i < 2; ++i) {
      const Box& b = kButtons[i];
      // The partner's number counted from 1: i = 0 gives 2 and i = 1 gives 1. Up and down both
      // lead to it, so either key switches buttons.
      const int other = 2 - i;
      buttons += "<button name=\"b" + std::to_string(i + 1) + "\" x0=\"" + std::to_string(b.x0) + "\" y0=\"" +
                 std::to_string(b.y0) + "\" x1=\"" + std::to_string(b.x1) + "\" y1=\"" + std::to_string(b.y1) +
                 "\" up=\"b" + std::to_string(other) + "\" down=\"b" + std::to_string(other) + "\"/>\n";
    }
    WriteFile(d / "spu.xml",
              "<subpictures format=\"NTSC\"><stream>\n<spu force=\"yes\" start=\"00:00:00.00\" image=\"" +
                  (d / "normal.png") + "\" highlight=\"" + (d / "highlight.png") + "\" select=\"" + (d / "select.png") +
                  "\">\n" + buttons + "</spu></stream></subpictures>\n");
    // The first menu holds its last picture without end. The second pauses for two seconds and
    // then its post command jumps to menu 1. The title's post command calls menu 1 as well, so
    // both buttons lead back to where they started.
    WriteFile(d / "dvd.xml", "<dvdauthor dest=\"" + (d / "DVD") +
                                 "\"><vmgm><menus>\n"
                                 "<pgc entry=\"title\"><vob file=\"" +
                                 (d / "menu_spu.mpg") +
                                 "\" pause=\"inf\"/>\n"
                                 "<button name=\"b1\">jump title 1;</button><button name=\"b2\">jump menu 2;</button>"
                                 "</pgc>\n<pgc><vob file=\"" +
                                 (d / "still.mpg") +
                                 "\" pause=\"2\"/><post>jump menu 1;</post></pgc>\n"
                                 "</menus></vmgm><titleset><titles><pgc><vob file=\"" +
                                 (d / "title.mpg") +
                                 "\"/><post>call vmgm menu 1;</post></pgc></titles></titleset></dvdauthor>\n");
    // spumux must run first, since dvd.xml names the menu_spu.mpg that it writes. The quotes keep
    // paths with spaces whole in the shell.
    for (const std::string& command :
         {"spumux -s0 '" + (d / "spu.xml") + "' < '" + (d / "menu.mpg") + "' > '" + (d / "menu_spu.mpg") + "'",
          "VIDEO_FORMAT=NTSC dvdauthor -x '" + (d / "dvd.xml") + "'"}) {
      const test::CommandResult run = test::RunCommand(command);
      if (run.exitCode != 0) {
        *failure_ = command + ": " + run.out + run.err;
        return;
      }
    }
  }
  static void TearDownTestSuite() { delete dir_; }
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test opens a disc that was
  // not built.
  void SetUp() override { ASSERT_TRUE(failure_->empty()) << *failure_; }

  static std::string Disc() { return *dir_ / "DVD"; }
  static TempFolder* dir_;
  static std::string* failure_;
};
TempFolder* OtherToolDisc::dir_ = nullptr;
// Allocated at start-up, so SetUpTestSuite can write to it and SetUp can read it even when nothing
// went wrong.
std::string* OtherToolDisc::failure_ = new std::string;

// What the menu shows: the picture as a television reads it (studio range).
struct MenuLook {
  Ending ending = Ending::Fails;
  int buttons = 0, selected = 0;
  int box[4] = {};
  uint8_t inside[3] = {}, outside[3] = {}, activated[3] = {};
};

// Rows are 720 pixels of three bytes: (200, 225) starts at (225 * 720 + 200) * 3 = 486600. Returns
// the out buffer it was given.
uint8_t* Pixel(const std::vector<uint8_t>& rgb, int x, int y, uint8_t* out) {
  for (int i = 0; i < 3; ++i) out[i] = rgb[(static_cast<std::size_t>(y) * 720 + x) * 3 + i];
  return out;
}

::testing::AssertionResult Near(const uint8_t* rgb, QRgb expected, int tolerance) {
  // The three channels are judged one by one, and the first that is too far off fails with both
  // colours in the message.
  const int want[3] = {qRed(expected), qGreen(expected), qBlue(expected)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(rgb[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "got " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2])
                                           << " for " << want[0] << "," << want[1] << "," << want[2];
  return ::testing::AssertionSuccess();
}

TEST_F(OtherToolDisc, MenuShowsTheSelectedAndActivatedButtonInTheColoursSpumuxGaveThem) {
  const std::string disc = Disc();
  const MenuLook look = RunInChild<MenuLook>([&] {
    MenuLook l;
    std::string error;
    auto preview = DiscPreview::Open(disc, &error);
    if (!preview || RunToRest(*preview).rest != PreviewRun::Rest::Still) return l;
    l.buttons = static_cast<int>(preview->state().buttons.size());
    // The menu opens on button 1, so Down selects button 2, the one measured from here on.
    preview->Press(RemoteKey::Down);
    const PlaybackState& s = preview->state();
    l.selected = s.selectedButton;
    l.box[0] = s.highlightArea.x0, l.box[1] = s.highlightArea.y0;
    l.box[2] = s.highlightArea.x1, l.box[3] = s.highlightArea.y1;
    const std::vector<uint8_t> shown = ToRgb(preview->picture(), SampleRange::Studio);
    // (200, 225) is the middle of button 2 and (200, 125) the middle of button 1, well away from
    // edges that the video encoding may blur.
    Pixel(shown, 200, 225, l.inside);
    Pixel(shown, 200, 125, l.outside);  // button 1, not selected: the menu's video
    preview->Press(RemoteKey::Enter);
    // Read straight after Enter, before another event is fetched, because the button's command
    // leads away from this menu.
    Pixel(ToRgb(preview->picture(), SampleRange::Studio), 200, 225, l.activated);
    l.ending = Ending::Rests;
    return l;
  });
  ASSERT_EQ(look.ending, Ending::Rests);
  EXPECT_EQ(look.buttons, 2);
  EXPECT_EQ(look.selected, 2);
  EXPECT_EQ(look.box[0], kButtons[1].x0);
  EXPECT_EQ(look.box[1], kButtons[1].y0);
  // The far edges may differ by one, depending on whether the end of a box counts as inside it.
  EXPECT_NEAR(look.box[2], kButtons[1].x1, 1);
  EXPECT_NEAR(look.box[3], kButtons[1].y1, 1);
  // A tolerance of 8 levels allows for the rounding of encoding and colour conversion, yet the
  // three expected colours lie much further apart than that.
  EXPECT_TRUE(Near(look.inside, kHighlight, 8));
  EXPECT_TRUE(Near(look.outside, kBackground, 8));
  EXPECT_TRUE(Near(look.activated, kSelect, 8));
}

// Where each button leads: the timed still and back, the title and back.
struct Journey {
  Ending ending = Ending::Fails;
  int stillSeconds = 0, stillPgc = 0;
  int backPgc = 0;
  int titlePictures = 0, afterTitlePgc = 0;
};

TEST_F(OtherToolDisc, TimedStillRunsOutToItsPostCommandAndTheTitlePlaysAndReturns) {
  const std::string disc = Disc();
  const Journey j = RunInChild<Journey>([&] {
    Journey r;
    std::string error;
    auto preview = DiscPreview::Open(disc, &error);
    if (!preview || RunToRest(*preview).rest != PreviewRun::Rest::Still) return r;
    preview->Press(RemoteKey::Down);
    preview->Press(RemoteKey::Enter);
    // Steps through the events by hand to stop at the timed still itself, before it is ended. A
    // stop or an error on the way returns with the ending still at Fails.
    for (int i = 0; i < 1000; ++i) {
      const PreviewEvent e = preview->Next();
      if (e.kind == PreviewEventKind::Still) break;
      if (e.kind == PreviewEventKind::Stop || e.kind == PreviewEventKind::Error) return r;
    }
    // Length and chain are read before EndStill, which lets the disc move on to the post command.
    r.stillSeconds = preview->state().still;
    r.stillPgc = preview->state().pgc;
    // Nothing really waits here: the call tells the preview that the still's time is up.
    preview->EndStill();  // its two seconds have gone by
    if (RunToRest(*preview).rest != PreviewRun::Rest::Still) return r;
    r.backPgc = preview->state().pgc;
    // The click selects and activates in one go, so no Enter is needed.
    preview->ClickAt(200, 125);  // button 1
    // The run covers the title and its return to the menu, ending at the menu's endless still.
    const PreviewRun title = RunToRest(*preview, false);
    if (title.rest != PreviewRun::Rest::Still) return r;
    r.titlePictures = title.pictures;
    r.afterTitlePgc = preview->state().pgc;
    r.ending = Ending::Rests;
    return r;
  });
  ASSERT_EQ(j.ending, Ending::Rests);
  EXPECT_EQ(j.stillSeconds, 2);
  EXPECT_EQ(j.stillPgc, 2);
  EXPECT_EQ(j.backPgc, 1);
  // The title's 30 pictures and the menu's 15 on the way back.
  EXPECT_EQ(j.titlePictures, 30 + 15);
  EXPECT_EQ(j.afterTitlePgc, 1);
}

TEST_F(OtherToolDisc, PlayCommandWaitsOutTheTimedStillAndSnapsTheHighlight) {
  const std::string snaps = *dir_ / "snaps";
  // The still lasts two seconds, so the first wait:1 leaves one second and the second uses it up.
  // That is why the same key is expected to print two different outcomes.
  const test::CommandResult run =
      test::RunCommand(std::string(BRAMBLING_EXE) + " play '" + Disc() + "' --range studio --home '" + dir_->path() +
                       "' --keys down,enter,wait:1,wait:1 --snap '" + snaps + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("key wait:1: the still stays |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("key wait:1: the still ran out |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("still 2s snap"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end keys-done"), std::string::npos) << run.out;
  const QImage down(QString::fromStdString(snaps + "/002-down.png"));
  // A missing or unreadable file loads as a null image, which must be caught before a pixel is
  // read from it.
  ASSERT_FALSE(down.isNull()) << run.out;
  const QRgb inside = down.pixel(200, 225);
  // qRed and its siblings return int, and braces do not allow that to narrow to a byte without a
  // cast.
  const uint8_t rgb[3] = {static_cast<uint8_t>(qRed(inside)), static_cast<uint8_t>(qGreen(inside)),
                          static_cast<uint8_t>(qBlue(inside))};
  EXPECT_TRUE(Near(rgb, kHighlight, 8));
}

}  // namespace
}  // namespace brambling
