// The disc preview on discs the program builds: a menu still shows the page
// as the renderer drew it, with the selected or activated button in its
// colours; keys and clicks land where the buttons' commands say; the First
// Play page and the titles play for their time and end as their settings
// say. Each play runs in a child process (libdvdnav aborts on some discs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_buffers.h"
#include "model/item_boxes.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"
#include "preview/disc_preview.h"
#include "render/page_renderer.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/ifo_dvdread.h"
#include "support/pictures_fixtures.h"
#include "support/preview_runs.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::Ending;
using test::PreviewLanding;
using test::PreviewRun;
using test::RunInChild;
using test::RunToRest;
using test::TempFolder;
using test::WalkStep;

// A background with smooth colour, fine detail and sharp edges.
void WriteBackground(const std::string& path) {
  // Red grows with x from 0 at the left edge to 255 at x = 719, green does the same down the
  // picture, and blue alternates in squares of 40 pixels: at (40, 0) the sum is 1, giving 200, and
  // at (40, 40) it is 2, giving 60.
  const test::RgbPicture picture = test::MakeRgbPicture(720, 480, [](int x, int y) {
    const uint32_t r = static_cast<uint32_t>(x * 255 / 719);
    const uint32_t g = static_cast<uint32_t>(y * 255 / 479);
    const uint32_t b = ((x / 40 + y / 40) % 2) ? 200u : 60u;
    return (r << 16) | (g << 8) | b;
  });
  test::WriteFile(path, test::MakeBmp(picture, {}));
}

// Raster and mask live on the heap and belong to this struct, so a Render can be returned and
// moved but not copied.
struct Render {
  std::unique_ptr<PageRaster> raster = std::make_unique<PageRaster>();
  std::unique_ptr<HighlightMask> mask = std::make_unique<HighlightMask>();
};

// Renders the page straight from the project, without going through the disc, to give CompareStill
// something independent to hold the decoded still against.
Render RenderPage(const Project& project, int page, const std::string& programDirectory) {
  Render render;
  auto host = HostContext::Create(programDirectory);
  EXPECT_TRUE(host.has_value());
  PictureLoader loader(*host, nullptr);
  PageRenderer renderer;
  // EXPECT is used here because the fatal ASSERT macros need a function that returns void. A
  // render error therefore marks the test failed but does not end it.
  EXPECT_EQ(renderer.RenderPageForDisc(project, page, loader, *render.raster, *render.mask), kPictureOk);
  return render;
}

// The disc's program chain palette entry (0x00YYCrCb) of a title-menu
// chain, read by libdvdread.
uint32_t MenuPaletteEntry(const std::string& videoTs, int pgc, int entry) {
  test::DvdReadFolder folder(videoTs);
  ifo_handle_t* ifo = folder.Ifo(0);
  // 0xFFFFFFFF can't be mistaken for a palette entry, since those leave the top byte zero. The
  // lookup uses the first language unit of the video manager's menus.
  if (!ifo || !ifo->pgci_ut || ifo->pgci_ut->nr_of_lus < 1) return 0xFFFFFFFF;
  const pgcit_t* table = ifo->pgci_ut->lu[0].pgcit;
  if (!table || pgc > table->nr_of_pgci_srp) return 0xFFFFFFFF;
  // Chain numbers count from 1, as in the player's state, while libdvdread's array counts from 0.
  return table->pgci_srp[pgc - 1].pgc->palette[entry];
}

// A subpicture colour mixed into the video with contrast k, as the
// DVD-Video format defines it: (k + 1) / 16 of the colour, none at 0.
int Mixed(int video, int colour, int k) {
  // The weights add up to 16, and the added 8 rounds to nearest. With video 100, colour 200 and k
  // = 8, w is 9 and the result is (700 + 1800 + 8) / 16 = 156. At k = 15 the colour replaces the
  // video; at k = 0 the video passes through unchanged.
  const int w = k == 0 ? 0 : k + 1;
  return (video * (16 - w) + colour * w + 8) / 16;
}

// What a child sees of one menu still.
struct StillComparison {
  // Starts as Fails and is set to Rests as the last step in the child, so an early return reaches
  // the parent as a failure.
  Ending ending = Ending::Fails;
  int button = 0;
  int box[4] = {};  // x0, y0, x1, y1 of the selected button's highlight
  double lumaPsnrOutside = 0;
  int patternPixels = 0, backgroundPixels = 0;
  int selectedWrong = 0, activatedWrong = 0, unselectedBackgroundWrong = 0;
  int buttonAfterActivation = 0;
  HighlightKind highlightAfterActivation = HighlightKind::None;
};

struct Planes {
  std::vector<uint8_t> y, cb, cr;
};
// The order must match the members of Planes: y, cb, cr. The copy keeps one moment's picture while
// key presses go on changing what the preview shows.
Planes Copy(const ShownPicture& p) { return {p.y, p.cb, p.cr}; }

// Plays the disc to its first menu still (button 1 selected) and compares,
// inside button 1's box, the selected and the activated picture with the
// picture once button 2 is selected: pattern pixels (mask 1) take the
// colour of the selection or action set mixed by its contrast, background
// pixels (mask 0) stay as they are (contrast 0). Outside the box the still
// is the rendered page.
StillComparison CompareStill(const std::string& videoTs, const Render& render, uint32_t selectEntry, int ts,
                             uint32_t actionEntry, int ta) {
  // The work happens in a child process, so results reach the test through the returned struct.
  // Anything the lambda wrote to captured variables would stay in the child.
  return RunInChild<StillComparison>([&] {
    StillComparison c;
    std::string error;
    auto preview = DiscPreview::Open(videoTs, &error);
    if (!preview || RunToRest(*preview).rest != PreviewRun::Rest::Still) return c;
    const PlaybackState& s = preview->state();
    c.button = s.selectedButton;
    // Taken by value before any key is pressed, because Down moves the highlight to button 2 while
    // the comparison needs the box of button 1.
    const HighlightArea box = s.highlightArea;
    c.box[0] = box.x0, c.box[1] = box.y0, c.box[2] = box.x1, c.box[3] = box.y1;
    // This is a snapshot with button 1 selected, whereas the reference below follows the preview
    // and serves for the luma comparison and for At.
    const Planes selected = Copy(preview->picture());
    const ShownPicture& shown = preview->picture();
    double squared = 0;
    long count = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        // The highlight recolours pixels inside the box, so they would count as errors against the
        // plain page.
        if (box.Contains(x, y)) continue;
        const uint8_t* bgr = render.raster->PixelAt(x, y);
        // The raster stores blue, green, red, hence the reversed indices when the luma is
        // computed.
        const double d = shown.y[shown.At(x, y)] - test::LumaOf(bgr[2], bgr[1], bgr[0]);
        squared += d * d;
        ++count;
      }
    }
    // Peak signal-to-noise ratio: 255 squared over the mean squared error, in decibels. Identical
    // pictures would divide by zero, so they get 99 instead.
    c.lumaPsnrOutside = squared == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / squared);

    // The order of the keys matters. Down leaves button 1 plain for the baseline, Up selects it
    // again, and Enter then activates button 1 and not button 2.
    preview->Press(RemoteKey::Down);
    // This decoded picture is the baseline for the colour checks. It already carries the encoder's
    // losses, so the mixing can be checked for exact equality, which the rendered page would not
    // allow.
    const Planes unselected = Copy(preview->picture());
    preview->Press(RemoteKey::Up);
    preview->Press(RemoteKey::Enter);
    const Planes activated = Copy(preview->picture());
    // Unpacks an entry laid out as 0x00YYCrCb and tests the three components against the mix. A
    // difference of one level in any of them makes the pixel wrong.
    auto wrong = [&](const Planes& p, std::size_t at, uint32_t entry, int k) {
      return p.y[at] != Mixed(unselected.y[at], (entry >> 16) & 0xFF, k) ||
             p.cr[at] != Mixed(unselected.cr[at], (entry >> 8) & 0xFF, k) ||
             p.cb[at] != Mixed(unselected.cb[at], entry & 0xFF, k);
    };
    // The highlight area includes its last row and column, hence <= in both loops.
    for (int y = box.y0; y <= box.y1; ++y) {
      for (int x = box.x0; x <= box.x1; ++x) {
        // One index serves luma and chroma alike, as the planes of a shown picture are the same
        // size.
        const std::size_t at = shown.At(x, y);
        // The low bit of the renderer's mask tells pattern pixels from background ones.
        if (render.mask->At(x, y) & 1) {
          ++c.patternPixels;
          c.selectedWrong += wrong(selected, at, selectEntry, ts);
          c.activatedWrong += wrong(activated, at, actionEntry, ta);
        } else {
          ++c.backgroundPixels;
          // Background is judged by luma alone: it must match the baseline both while the button
          // is selected and while it is activated.
          c.unselectedBackgroundWrong += selected.y[at] != unselected.y[at] || activated.y[at] != unselected.y[at];
        }
      }
    }
    // Button 1 selects an audio stream: the menu stays, button 1 selected.
    if (RunToRest(*preview).rest == PreviewRun::Rest::Still) {
      // If the disc does not come to rest again, these keep their defaults of 0 and None, and the
      // test's last two checks fail on them.
      c.buttonAfterActivation = preview->state().selectedButton;
      c.highlightAfterActivation = preview->state().highlight;
    }
    c.ending = Ending::Rests;
    return c;
  });
}

// The two transparencies are used as the contrast k of Mixed, so 0 hides the highlight and 15
// covers the video with it.
struct HighlightCase {
  const char* name;
  int selectTransparency, activateTransparency;
  bool textOnly;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }

class MenuStillTest : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(MenuStillTest, IsThePageAsRenderedWithTheButtonInItsColours) {
  const HighlightCase& hc = GetParam();
  TempFolder dir;
  WriteBackground(dir / "back.bmp");
  auto project = test::NewDriverProject();
  // Button 1 selects an audio stream because that leaves the menu on screen, so the state after
  // activation can be read. The buttons after it give Down somewhere to go.
  const int page =
      test::AppendPage(*project, TitleMenu, 0, KindRoot, {{SelectAudio, 0, 0}, {PlayTitle, 0}, {EndPlayback}});
  test::SetBackgroundPicture(*project, page, test::ZDrive(dir / "back.bmp"));
  MenuButtonStyle& style = project->pages[page].menuButtons;
  // The low 24 bits are the colour as RRGGBB, and bit 24 is the flag that limits the highlight to
  // the text.
  style.selectColour = 0xE0C040 | (hc.textOnly ? 0x01000000 : 0);
  style.selectTransparency = hc.selectTransparency;
  style.activateColour = 0x40E060;
  style.activateTransparency = hc.activateTransparency;
  std::string report;
  ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << report;
  const Render render = RenderPage(*project, page, dir.path());

  const std::string videoTs = dir / "VIDEO_TS";
  // The page is the first in the title menu, which makes it chain 2. Entry 1 colours the pattern
  // pixels when selected and entry 5 when activated.
  const uint32_t selectEntry = MenuPaletteEntry(videoTs, 2, 1), actionEntry = MenuPaletteEntry(videoTs, 2, 5);
  // The palette holds the page's colours (a grey pattern entry would make
  // the comparison below say little).
  uint8_t rgb[3];
  // The entry is packed as Y, Cr, Cb but the function takes Y, Cb, Cr, so the two chroma bytes are
  // picked out in swapped order.
  SampleToRgb((selectEntry >> 16) & 0xFF, selectEntry & 0xFF, (selectEntry >> 8) & 0xFF, SampleRange::Full, rgb);
  // The colour has been through YCrCb and back with rounding to whole numbers, so a few levels of
  // drift are allowed.
  EXPECT_NEAR(rgb[0], 0xE0, 3);
  EXPECT_NEAR(rgb[1], 0xC0, 3);
  EXPECT_NEAR(rgb[2], 0x40, 3);

  const StillComparison c =
      CompareStill(videoTs, render, selectEntry, hc.selectTransparency, actionEntry, hc.activateTransparency);
  // Fatal, because after a failed child the remaining fields hold defaults and comparing them
  // would tell nothing.
  ASSERT_EQ(c.ending, Ending::Rests);
  EXPECT_EQ(c.button, 1);
  const ItemRect box = MenuButtonRect(project->pages[page], 0);
  EXPECT_EQ(c.box[0], box.x);
  EXPECT_EQ(c.box[1], box.y);
  // A rectangle is a start and a size, while the highlight names its last pixel: x = 100 with
  // width 50 ends at 149.
  EXPECT_EQ(c.box[2], box.x + box.width - 1);
  EXPECT_EQ(c.box[3], box.y + box.height - 1);
  // 40 dB means a mean squared error of about 6.5, or roughly 2.5 luma levels: room for encoding
  // loss but not for a shifted or different page.
  EXPECT_GE(c.lumaPsnrOutside, 40.0);
  // With no pattern pixels the wrong counts below would be zero and pass without having tested
  // anything.
  EXPECT_GT(c.patternPixels, 0);
  // A text-only highlight must leave background pixels between the letters. In the other cases the
  // pattern may fill the box, so nothing is demanded there.
  if (hc.textOnly) {
    EXPECT_GT(c.backgroundPixels, 0);
  }
  EXPECT_EQ(c.selectedWrong, 0) << "of " << c.patternPixels << " pattern pixels";
  EXPECT_EQ(c.activatedWrong, 0) << "of " << c.patternPixels << " pattern pixels";
  EXPECT_EQ(c.unselectedBackgroundWrong, 0) << "of " << c.backgroundPixels << " background pixels";
  EXPECT_EQ(c.buttonAfterActivation, 1);
  EXPECT_EQ(c.highlightAfterActivation, HighlightKind::Selected);
}

// The contrasts give colour weights of 16/16 for Opaque, then 9/16 selected and 12/16 activated
// for Defaults. In the last case the selection has weight 0, so the selected picture must equal
// the unselected one, while activation still shows at 5/16. The names become part of the test
// names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Highlights, MenuStillTest,
                         ::testing::Values(HighlightCase{"Opaque", 15, 15, false},
                                           HighlightCase{"Defaults", 8, 11, false},
                                           HighlightCase{"TextOnlyInvisibleSelection", 0, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WideLook {
  Ending ending = Ending::Fails;
  DisplayAspect aspect = DisplayAspect::FourByThree;
  int displayWidth = 0;
  bool highlightShown = false;
  int changedInBox = 0;  // pixels of button 1 that selecting button 2 changes
};

TEST(WideMenuPreview, ShowsAtSixteenByNineWithItsHighlight) {
  TempFolder dir;
  auto project = test::NewDriverProject();
  project->menuAspect[0] = Aspect16x9;
  const int page = test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}, {PlayTitle, 0}});
  // Full contrast replaces the video inside the box, which is what lets the test expect a change
  // at each of its pixels.
  project->pages[page].menuButtons.selectTransparency = 15;
  std::string report;
  ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << report;
  const ItemRect box = MenuButtonRect(project->pages[page], 0);
  const WideLook look = RunInChild<WideLook>([&] {
    WideLook l;
    std::string error;
    auto preview = DiscPreview::Open(dir / "VIDEO_TS", &error);
    if (!preview || RunToRest(*preview).rest != PreviewRun::Rest::Still) return l;
    l.aspect = preview->state().aspect;
    l.displayWidth = preview->picture().DisplayWidth();
    l.highlightShown = preview->state().highlight == HighlightKind::Selected;
    // Copied before Down is pressed, so that the picture with button 1 selected is still there to
    // compare with.
    const std::vector<uint8_t> selected = preview->picture().y;
    preview->Press(RemoteKey::Down);
    const ShownPicture& after = preview->picture();
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x)
        l.changedInBox += after.y[after.At(x, y)] != selected[after.At(x, y)];
    l.ending = Ending::Rests;
    return l;
  });
  ASSERT_EQ(look.ending, Ending::Rests);
  EXPECT_EQ(look.aspect, DisplayAspect::SixteenByNine);
  // 480 lines at 16:9 are 480 * 16 / 9 = 853.3 pixels wide, cut to 853.
  EXPECT_EQ(look.displayWidth, 853);
  EXPECT_TRUE(look.highlightShown);
  EXPECT_EQ(look.changedInBox, box.width * box.height);
}

// A disc of two title-menu pages and menus in two title sets, built once.
//   title menu page 1 (pgc 2): title 2 | VTS 2 root | next page | end
//   title menu page 2 (pgc 3): previous page | VTS 1 chapter menu
//   VTS 1 root (pgc 1): title menu | VTS 1 title 1 chapter 2
//   VTS 1 chapter menu (pgc 2): VTS 1 root
//   VTS 2 root (pgc 1): title menu
class MenuWalkTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the suite's first test. The disc and project are shared from
  // then on, so tests should treat them as read-only.
  static void SetUpTestSuite() {
    dir_ = new TempFolder;
    // release() hands the project to the static pointer, and TearDownTestSuite deletes it. Two
    // half seconds with a chapter at each give titles of two chapters, which the button for
    // chapter 2 relies on.
    project_ = test::NewDriverProject(2, 1).release();
    Project& p = *project_;
    test::AppendPage(p, TitleMenu, 0, KindRoot,
                     {{PlayTitle, 1}, {RootMenu, 1, 0}, {PageOrPgc, NextPage}, {EndPlayback}});
    test::AppendPage(p, TitleMenu, 0, KindRoot, {{PageOrPgc, PreviousPage}, {ChapterMenu, 0, 0}});
    test::AppendPage(p, TitleSet, 0, KindRoot, {{TitleMenuOrVmgmPgc, 0}, {PlayVtsChapter, 0, 1}});
    test::AppendPage(p, TitleSet, 0, KindChapter, {{RootMenu, 0, 0}});
    test::AppendPage(p, TitleSet, 1, KindRoot, {{TitleMenuOrVmgmPgc, 0}});
    std::string report;
    // The outcome is stored and not asserted here; the test asserts it with the report as its
    // message.
    built_ = test::BuildDiscInto(p, *dir_, &report);
    report_ = new std::string(report);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete project_;
    delete report_;
  }
  static TempFolder* dir_;
  static Project* project_;
  static bool built_;
  static std::string* report_;
};
TempFolder* MenuWalkTest::dir_ = nullptr;
Project* MenuWalkTest::project_ = nullptr;
bool MenuWalkTest::built_ = false;
std::string* MenuWalkTest::report_ = nullptr;

// The first field says whether the step is a click. A key step leaves the position at zero, and in
// the click steps below the key is just a filler.
WalkStep Key(RemoteKey key) { return {false, key, 0, 0}; }
// Aims at the middle of the link's rectangle, so rounding at the edges can't make the click miss.
WalkStep ClickLink(const Project& project, int page, int link) {
  const ItemRect r = LinkButtonRect(project.pages[page], link);
  return {true, RemoteKey::Enter, r.x + r.width / 2, r.y + r.height / 2};
}
WalkStep ClickButton(const Project& project, int page, int button) {
  const ItemRect r = MenuButtonRect(project.pages[page], button);
  return {true, RemoteKey::Enter, r.x + r.width / 2, r.y + r.height / 2};
}

// pgcOrTitle is a chain number in the menu domains and a title number in the title domain. The
// ending has no default and must be given.
struct Where {
  Ending ending;
  PlaybackDomain domain = PlaybackDomain::Stopped;
  int titleSet = 0, pgcOrTitle = 0, chapter = 0;
};

TEST_F(MenuWalkTest, KeysAndClicksLandWhereTheButtonsCommandsSay) {
  ASSERT_TRUE(built_) << *report_;
  const std::string videoTs = dir_->path() + "/VIDEO_TS";
  const Project& p = *project_;
  constexpr RemoteKey D = RemoteKey::Down, E = RemoteKey::Enter;
  const auto vmg = [](int pgc) { return Where{Ending::Rests, PlaybackDomain::VideoManagerMenu, 0, pgc}; };
  const auto vtsm = [](int vts, int pgc) { return Where{Ending::Rests, PlaybackDomain::TitleSetMenu, vts, pgc}; };
  const auto title = [](int vts, int t, int chapter) {
    return Where{Ending::Rests, PlaybackDomain::Title, vts, t, chapter};
  };
  struct Case {
    const char* name;
    std::vector<WalkStep> steps;
    Where where;
  };
  // Button 1 is selected at the start, so two Downs reach button 3, the link to the next page.
  const std::vector<WalkStep> toPageTwo = {Key(D), Key(D), Key(E)};
  // Takes the first list by value, so toPageTwo and toChapterMenu stay unchanged for the cases
  // that build on them.
  auto then = [](std::vector<WalkStep> a, const std::vector<WalkStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // On page two the first button is the previous-page link, so one Down reaches the chapter menu's
  // button.
  const std::vector<WalkStep> toChapterMenu = then(toPageTwo, {Key(D), Key(E)});
  // Button commands count titles, title sets and chapters from 0, while the player's state counts
  // from 1: {PlayTitle, 1} lands in title 2, and {PlayVtsChapter, 0, 1} in title set 1 at chapter
  // 2. Page, link and button indices for the clicks also count from 0.
  const std::vector<Case> cases = {
      {"start", {}, vmg(2)},
      {"title 2", {Key(E)}, title(2, 2, 1)},
      {"VTS 2 root", {Key(D), Key(E)}, vtsm(2, 1)},
      {"next page", toPageTwo, vmg(3)},
      {"back to page 1", then(toPageTwo, {Key(E)}), vmg(2)},
      {"VTS 1 chapter menu", toChapterMenu, vtsm(1, 2)},
      {"its root menu", then(toChapterMenu, {Key(E)}), vtsm(1, 1)},
      {"title 1 chapter 2", then(toChapterMenu, {Key(E), Key(D), Key(E)}), title(1, 1, 2)},
      {"title menu from VTS 1", then(toChapterMenu, {Key(E), Key(E)}), vmg(2)},
      {"end of playback", {Key(D), Key(D), Key(D), Key(E)}, Where{Ending::Stops}},
      {"click next-page link", {ClickLink(p, 0, 1)}, vmg(3)},
      {"click VTS 2 root", {ClickButton(p, 0, 1)}, vtsm(2, 1)},
      {"title menu key in a title set", {Key(D), Key(E), Key(RemoteKey::TitleMenu)}, vmg(2)},
      {"menu key in a title", {Key(E), Key(RemoteKey::Menu)}, vtsm(2, 1)},
  };
  for (const Case& c : cases) {
    // Each case opens the disc afresh in its own child, so its steps must spell out the whole way
    // from the start, and an abort in one case does not stop the others.
    const PreviewLanding l = test::WalkInChild(videoTs, c.steps);
    const std::string seen = test::DescribeLanding(l);
    EXPECT_EQ(l.ending, c.where.ending) << c.name << ": " << seen;
    // Once playback has stopped there is no place to compare.
    if (c.where.ending != Ending::Rests) continue;
    EXPECT_EQ(l.domain, c.where.domain) << c.name << ": " << seen;
    EXPECT_EQ(l.titleSet, c.where.titleSet) << c.name << ": " << seen;
    if (c.where.domain == PlaybackDomain::Title) {
      EXPECT_EQ(l.title, c.where.pgcOrTitle) << c.name << ": " << seen;
      EXPECT_EQ(l.chapter, c.where.chapter) << c.name << ": " << seen;
    } else {
      EXPECT_EQ(l.pgc, c.where.pgcOrTitle) << c.name << ": " << seen;
    }
  }
}

// How long a play showed what: pictures of the First Play page, then of
// title 1 (its first run), and where the disc went after.
struct TimedPlay {
  Ending ending = Ending::Fails;
  int firstPlayPictures = 0;
  int titlePictures = 0;
  int titleChapters = 0;
  int titleStarts = 0;  // title 1 starting at chapter 1, repeats counted
  PlaybackDomain after = PlaybackDomain::Stopped;
  int afterTitleSet = 0, afterTitle = 0, afterPgc = 0;
};

// Plays from First Play until a menu still, playback stops, or title 1
// has started a second time; counts the pictures of each stretch.
TimedPlay PlayTimed(const std::string& videoTs, int firstPlayPgc) {
  return RunInChild<TimedPlay>([&] {
    TimedPlay t;
    std::string error;
    auto preview = DiscPreview::Open(videoTs, &error);
    if (!preview) return t;
    int lastChapter = 0;
    bool titleDone = false;
    // The cap on events keeps a disc that never settles from looping forever.
    for (int events = 0; events < 100000; ++events) {
      const PreviewEvent e = preview->Next();
      const PlaybackState& s = preview->state();
      if (e.kind == PreviewEventKind::Picture) {
        // A firstPlayPgc of -1 matches no chain and so switches this count off.
        if (s.domain == PlaybackDomain::VideoManagerMenu && s.pgc == firstPlayPgc) ++t.firstPlayPictures;
        if (s.domain == PlaybackDomain::Title && s.title == 1 && !titleDone) ++t.titlePictures;
      } else if (e.kind == PreviewEventKind::CellChange && s.domain == PlaybackDomain::Title) {
        // Another cell of chapter 1 right after chapter 1 is not a new start. Chapters 1, 2, 3, 1
        // give two starts, and the second ends the loop. Seeing a repeat this way needs a title of
        // at least two chapters.
        if (s.title == 1 && s.chapter == 1 && lastChapter != 1) {
          titleDone = ++t.titleStarts > 1;
          if (titleDone) break;
        }
        if (s.title == 1 && !titleDone) t.titleChapters = std::max(t.titleChapters, s.chapter);
        lastChapter = s.chapter;
      } else if (e.kind == PreviewEventKind::CellChange) {
        // A cell change outside the title domain closes title 1's first run, so pictures of a
        // later run are not added. Clearing lastChapter lets a fresh entry at chapter 1 count as a
        // start.
        if (t.titleStarts > 0) titleDone = true;
        lastChapter = 0;
      } else if (e.kind == PreviewEventKind::Still && s.still == kEndlessStill) {
        break;
      } else if (e.kind == PreviewEventKind::Still) {
        // Timed stills are ended at once, so the test does not wait for them in real time.
        preview->EndStill();
      } else if (e.kind == PreviewEventKind::Stop) {
        t.ending = Ending::Stops;
        t.after = PlaybackDomain::Stopped;
        return t;
      } else if (e.kind == PreviewEventKind::Error) {
        // The ending is still Fails here, which is how a playback error reaches the test.
        return t;
      }
    }
    const PlaybackState& s = preview->state();
    t.ending = Ending::Rests;
    t.after = s.domain;
    t.afterTitleSet = s.titleSet;
    t.afterTitle = s.title;
    t.afterPgc = s.pgc;
    return t;
  });
}

constexpr int32_t kPlayTitle1 = 0x01000000;

struct FirstPlayCase {
  const char* name;
  int displayIndex;  // the page shows displayIndex + 1 seconds
  int32_t firstPlaySetting;
  PlaybackDomain after;
  int afterPgcOrTitle;
};

TEST(FirstPlayPagePreview, ShowsForItsDisplayTimeThenGoesWhereTheSettingSays) {
  // The First Play page is chain 2 and the menu page appended after it chain 3. In the second
  // case, Title means that title 1 plays next, not that the disc rests there.
  const FirstPlayCase cases[] = {
      {"one second, then the title menu", 0, 0, PlaybackDomain::VideoManagerMenu, 3},
      {"three seconds, then title 1", 2, kPlayTitle1, PlaybackDomain::Title, 1},
  };
  for (const FirstPlayCase& c : cases) {
    TempFolder dir;
    auto project = test::NewDriverProject(2, 1);
    project->firstPlaySetting = c.firstPlaySetting;
    project->playbackPattern = 4;  // back to the title menu
    const int fp = test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
    // The top bit marks the page as First Play and the low bits hold the display index. The cast
    // is needed because 0x80000000 does not fit a signed 32-bit literal.
    project->pages[fp].firstPlay = static_cast<int32_t>(0x80000000u) | c.displayIndex;
    test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << c.name << ": " << report;
    // The page was appended first, so it is chain 2, the one whose pictures are counted.
    const TimedPlay t = PlayTimed(dir / "VIDEO_TS", 2);
    ASSERT_EQ(t.ending, Ending::Rests) << c.name;
    // 2 x (display time) fifteen-picture GOPs.
    EXPECT_EQ(t.firstPlayPictures, 30 * (c.displayIndex + 1)) << c.name;
    // PlayTimed plays on through the title until the next rest, so the single start is the proof
    // that title 1 was shown, and the rest is the title menu that playback pattern 4 returns to.
    if (c.after == PlaybackDomain::Title) {
      EXPECT_EQ(t.titleStarts, 1) << c.name;
      // ... and title 1 ended back in the title menu's entry page.
      EXPECT_EQ(t.after, PlaybackDomain::VideoManagerMenu) << c.name;
    } else {
      EXPECT_EQ(t.after, c.after) << c.name;
      EXPECT_EQ(t.afterPgc, c.afterPgcOrTitle) << c.name;
      EXPECT_EQ(t.titleStarts, 0) << c.name;
    }
  }
}

struct PatternCase {
  int pattern;
  Ending ending;
  PlaybackDomain after;
  int afterTitleSet;
  int titleStarts;
};

TEST(TitlePreview, PlaysItsLengthInChaptersAndEndsAsThePlaybackPatternSays) {
  // Pattern 7 shows two starts because PlayTimed breaks off at the second. Pattern 2 shows one,
  // since title 2 adds neither to the starts nor to the counted pictures.
  const PatternCase cases[] = {
      {4, Ending::Rests, PlaybackDomain::VideoManagerMenu, 0, 1},  // the title menu
      {5, Ending::Rests, PlaybackDomain::TitleSetMenu, 1, 1},      // the title set's root menu
      {6, Ending::Stops, PlaybackDomain::Stopped, 0, 1},           // playback ends
      {7, Ending::Rests, PlaybackDomain::Title, 1, 2},             // the same title again
      {2, Ending::Stops, PlaybackDomain::Stopped, 0, 1},           // title 2, then the end
  };
  // Six half seconds make 6 * 15 = 90 pictures, and a chapter every two of them makes 6 / 2 = 3
  // chapters.
  constexpr int kHalfSeconds = 6, kChapterInterval = 2;
  for (const PatternCase& c : cases) {
    TempFolder dir;
    auto project = test::NewDriverProject(kHalfSeconds, kChapterInterval);
    project->firstPlaySetting = kPlayTitle1;
    project->playbackPattern = c.pattern;
    test::AppendPage(*project, TitleMenu, 0, KindRoot, {{PlayTitle, 0}});
    // Pattern 5 returns to the root menu of the title's own set, so the title sets need one of
    // their own.
    test::AppendPage(*project, TitleSet, 0, KindRoot, {{PlayVtsTitle, 0}});
    test::AppendPage(*project, TitleSet, 1, KindRoot, {{PlayVtsTitle, 0}});
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project, dir, &report)) << "pattern " << c.pattern << ": " << report;
    // No page is marked First Play here, and -1 leaves that count at zero.
    const TimedPlay t = PlayTimed(dir / "VIDEO_TS", -1);
    const std::string name = "pattern " + std::to_string(c.pattern);
    EXPECT_EQ(t.ending, c.ending) << name;
    // Fifteen pictures per half second, a chapter per picture change.
    EXPECT_EQ(t.titlePictures, kHalfSeconds * 15) << name;
    EXPECT_EQ(t.titleChapters, kHalfSeconds / kChapterInterval) << name;
    EXPECT_EQ(t.titleStarts, c.titleStarts) << name;
    // After a stop the remaining fields keep their defaults, so the place is compared only when
    // the disc rests.
    if (c.ending == Ending::Rests) {
      EXPECT_EQ(t.after, c.after) << name;
      EXPECT_EQ(t.afterTitleSet, c.afterTitleSet) << name;
    }
  }
}

}  // namespace
}  // namespace brambling
