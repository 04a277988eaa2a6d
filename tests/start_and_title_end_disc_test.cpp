// Where a disc starts (First Play) and where a title goes when it ends (its
// post command by playback pattern), on discs that lack the menu or title
// the main-feature settings name, played by libdvdnav. With the bytes the
// settings give as they are, libdvdnav aborts (an assertion) or stops at
// once; the build writes the nearest target the disc has instead. Every
// play runs in a child process, so an abort shows as a result instead of
// ending the test program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "disc/vts_information.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::Ending;
using test::EndingName;
using test::TempFolder;

struct PlayResult {
  Ending ending = Ending::Fails;
  DvdDomain domain = DvdDomain::None;
  int vts = 0, title = 0, buttonCount = 0;
  int titleStarts[4] = {};  // the first titles started, 0 after the last
};

std::string Describe(const PlayResult& r) {
  return std::string(EndingName(r.ending)) + " in " + test::DomainName(r.domain) + " vts " + std::to_string(r.vts) +
         " title " + std::to_string(r.title) + " buttons " + std::to_string(r.buttonCount);
}

// Plays the disc from First Play in a child process until it rests in a
// menu, starts a title (stopInTitle) or stops.
PlayResult PlayInChild(const std::string& folder, bool stopInTitle) {
  return test::RunInChild<PlayResult>([&] {
    PlayResult r;
    DvdPlayer player;
    std::string error;
    if (player.Open(folder, &error)) {
      const DvdState s = player.Run(stopInTitle);
      r.ending = s.ok ? Ending::Rests : s.stopped ? Ending::Stops : Ending::Fails;
      r.domain = s.domain;
      r.vts = s.vts;
      r.title = s.title;
      r.buttonCount = s.buttonCount;
      for (std::size_t i = 0; i < s.titleStarts.size() && i < std::size(r.titleStarts); ++i)
        r.titleStarts[i] = s.titleStarts[i];
    }
    return r;
  });
}

// One menu page; firstPlayPage marks a title-menu page as the First Play
// page (shown 1 s).
struct PageShape {
  int domain;
  int vtsIndex;
  int kind;
  bool firstPlayPage = false;
};
constexpr PageShape kTitleMenuPage{TitleMenu, 0, KindRoot};
constexpr PageShape kFirstPlayPage{TitleMenu, 0, KindRoot, true};
constexpr PageShape Vts(int titleSet, int kind) { return {TitleSet, titleSet - 1, kind}; }

// Where the disc must be: a page of the shape list (its menu buttons are
// page index + 1, so a player sees index + 3 buttons with the two link
// buttons), a title, or stopped.
struct Landing {
  int page = -1;  // -1: not in a menu
  int title = 0;  // 0: not in a title
};
constexpr Landing OnPage(int page) { return {page, 0}; }
constexpr Landing InTitle(int title) { return {-1, title}; }
constexpr Landing kStopped{};

void ExpectLanding(const PlayResult& r, const Landing& landing, const std::vector<PageShape>& pages) {
  if (landing.page >= 0) {
    const PageShape& page = pages[static_cast<std::size_t>(landing.page)];
    ASSERT_EQ(r.ending, Ending::Rests) << Describe(r);
    EXPECT_EQ(r.domain, page.domain == TitleMenu ? DvdDomain::VideoManagerMenu : DvdDomain::TitleSetMenu)
        << Describe(r);
    if (page.domain == TitleSet) {
      EXPECT_EQ(r.vts, page.vtsIndex + 1) << Describe(r);
    }
    EXPECT_EQ(r.buttonCount, landing.page + 3) << Describe(r);
  } else if (landing.title > 0) {
    ASSERT_EQ(r.ending, Ending::Rests) << Describe(r);
    EXPECT_EQ(r.domain, DvdDomain::Title) << Describe(r);
    EXPECT_EQ(r.title, landing.title) << Describe(r);
  } else {
    EXPECT_EQ(r.ending, Ending::Stops) << Describe(r);
  }
}

// Replaces 8 bytes at offset in an information file and in its backup.
void PatchInformation(const std::string& ifoPath, std::size_t offset, const NavCommand& bytes) {
  for (const char* extension : {"IFO", "BUP"}) {
    const std::string path = ifoPath.substr(0, ifoPath.size() - 3) + extension;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fseek(f, static_cast<long>(offset), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
}

// The First Play chain's pre-command in VIDEO_TS.IFO: chain at 0x400, its
// command table at +0xEC, the command after the 8-byte header.
constexpr std::size_t kFirstPlayCommandOffset = 0x400 + 0xEC + 8;

// The First Play page's post command: the page is the first title-menu page
// here, chain 2 of the video manager menu domain, whose command table holds
// six pre-commands before it.
std::size_t FirstPlayPagePostOffset(const std::vector<uint8_t>& vmg) {
  const std::size_t table = std::size_t{GetBe32(vmg.data() + 0x0C8)} * 2048;  // VMGM_PGCI_UT
  const std::size_t unit = table + 16;
  const std::size_t chain = unit + GetBe32(vmg.data() + unit + 16 + 4);  // search pointer of chain 2
  return chain + 0xEC + 8 + 6 * 8;
}

// The title chain's post command in VTS_nn_0.IFO: VTS_PGCIT, its chain at
// +16, the command table at +0xEC with no pre-commands.
std::size_t TitlePostOffset(const std::vector<uint8_t>& vts) {
  return std::size_t{GetBe32(vts.data() + 0x0CC)} * 2048 + 16 + 0xEC + 8;
}

std::unique_ptr<Project> ProjectOf(const std::vector<PageShape>& pages, int32_t firstPlaySetting, int pattern) {
  auto project = test::NewDriverProject(4, 2);
  project->firstPlaySetting = firstPlaySetting;
  project->playbackPattern = pattern;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageShape& shape = pages[i];
    const int page = test::AppendPage(*project, shape.domain, shape.vtsIndex, shape.kind, {{EndPlayback}});
    EXPECT_GE(page, 0);
    if (page < 0) break;
    // The page is the last one, so its run grows without moving another.
    project->pages[page].menuButtonCount = static_cast<int32_t>(i + 1);
    for (std::size_t b = 0; b <= i; ++b) {
      SlotCommand& c = project->slotCommand[FirstSlotOf(*project, page) + kMenuSlotBase + static_cast<int>(b)];
      c = SlotCommand{};
      c.category = EndPlayback;
    }
    if (shape.firstPlayPage) project->pages[page].firstPlay = static_cast<int32_t>(0x80000000u);
  }
  return project;
}

// --- First Play ---------------------------------------------------------------

struct StartCase {
  const char* what;
  std::vector<PageShape> pages;
  int32_t firstPlaySetting;
  Ending unchecked;  // what libdvdnav does with the setting's own bytes
  Landing landing;   // where the built disc starts
};

const StartCase kStartCases[] = {
    {"the title menu (the default) on a disc with title-set menus only",
     {Vts(1, KindRoot)},
     0x00000000,
     Ending::Aborts,
     OnPage(0)},
    {"a chapter menu the title set lacks: the title menu",
     {kTitleMenuPage, Vts(1, KindRoot)},
     0x00000002,
     Ending::Aborts,
     OnPage(0)},
    {"the root menu of a title set not built: root menus before other kinds",
     {Vts(1, KindAudio), Vts(2, KindRoot)},
     0x00000501,
     Ending::Fails,  // libdvdnav cannot open the title set and plays nothing
     OnPage(1)},
    {"no title menu and no root menu: chapter menus before audio menus",
     {Vts(1, KindAudio), Vts(2, KindChapter)},
     0x00000000,
     Ending::Aborts,
     OnPage(1)},
    {"title 5 of two: title 1", {kTitleMenuPage, Vts(2, KindRoot)}, 0x05000000, Ending::Aborts, InTitle(1)},
    {"after the First Play page, the title menu it alone makes",
     {kFirstPlayPage},
     0x00000000,
     Ending::Aborts,
     InTitle(1)},
    {"after the First Play page, an audio menu the title set lacks: a root menu",
     {kFirstPlayPage, Vts(1, KindChapter), Vts(2, KindRoot)},
     0x00000003,
     Ending::Aborts,
     OnPage(2)},
};

class StartAndTitleEnd : public ::testing::Test {
 protected:
  void Build(const std::vector<PageShape>& pages, int32_t firstPlaySetting, int pattern) {
    project_ = ProjectOf(pages, firstPlaySetting, pattern);
    dir_ = std::make_unique<TempFolder>();
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project_, *dir_, &report)) << report;
  }
  std::string Folder() const { return *dir_ / "VIDEO_TS"; }
  std::string File(const char* name) const { return Folder() + "/" + name; }

  std::unique_ptr<TempFolder> dir_;
  std::unique_ptr<Project> project_;
};

TEST_F(StartAndTitleEnd, FirstPlayOfTheSettingAsItIsStopsOrAbortsThePlayer) {
  for (const StartCase& c : kStartCases) {
    SCOPED_TRACE(c.what);
    Build(c.pages, c.firstPlaySetting, 0);
    const std::vector<uint8_t> vmg = test::ReadFile(File("VIDEO_TS.IFO"));
    const bool firstPlayPage = c.pages.front().firstPlayPage;
    PatchInformation(File("VIDEO_TS.IFO"), firstPlayPage ? FirstPlayPagePostOffset(vmg) : kFirstPlayCommandOffset,
                     FirstPlayJump(c.firstPlaySetting));
    const PlayResult r = PlayInChild(Folder(), true);
    EXPECT_EQ(r.ending, c.unchecked) << Describe(r);
  }
}

TEST_F(StartAndTitleEnd, FirstPlayStartsWithTheNearestMenuOrTitleTheDiscHas) {
  for (const StartCase& c : kStartCases) {
    SCOPED_TRACE(c.what);
    Build(c.pages, c.firstPlaySetting, 0);
    ExpectLanding(PlayInChild(Folder(), true), c.landing, c.pages);
  }
}

// --- Title ends -----------------------------------------------------------------

struct EndCase {
  const char* what;
  std::vector<PageShape> pages;
  int pattern;
  int title;  // First Play plays it; its post command is the case's
  Ending unchecked;
  Landing landing;
};

const EndCase kEndCases[] = {
    {"title menu each title, none: the root menu", {Vts(1, KindRoot)}, 4, 1, Ending::Aborts, OnPage(0)},
    {"root menu each title, none: the title menu",
     {kTitleMenuPage, Vts(1, KindChapter)},
     5,
     1,
     Ending::Aborts,
     OnPage(0)},
    {"root menu each title, neither: the audio menu before the angle menu",
     {Vts(1, KindAudio), Vts(1, KindAngle)},
     5,
     1,
     Ending::Aborts,
     OnPage(0)},
    {"title menu after the last title, none: the last title set's root menu",
     {Vts(2, KindRoot)},
     0,
     2,
     Ending::Aborts,
     OnPage(0)},
    {"root menu after the last title, none: the title menu",
     {kTitleMenuPage, Vts(2, KindChapter)},
     1,
     2,
     Ending::Aborts,
     OnPage(0)},
    {"title menu each title, no menu the title can call: playback ends",
     {Vts(2, KindRoot)},
     4,
     1,
     Ending::Aborts,
     kStopped},
};

TEST_F(StartAndTitleEnd, PostCommandOfThePatternAsItIsStopsOrAbortsThePlayer) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.what);
    Build(c.pages, c.title << 24, c.pattern);
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", c.title);
    const std::vector<uint8_t> vts = test::ReadFile(File(name));
    const int titleSets = DiscTargetsOf(*project_).titleSetCount;
    PatchInformation(File(name), TitlePostOffset(vts), TitlePostCommand(c.pattern, c.title == titleSets));
    const PlayResult r = PlayInChild(Folder(), false);
    EXPECT_EQ(r.ending, c.unchecked) << Describe(r);
  }
}

TEST_F(StartAndTitleEnd, TitlesEndInTheNearestMenuTheDiscHas) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.what);
    Build(c.pages, c.title << 24, c.pattern);
    ExpectLanding(PlayInChild(Folder(), false), c.landing, c.pages);
  }
}

// --- The next-title chain ---------------------------------------------------------

// The next-title chain's jump to title k + 1 (the current title is k): the
// chain is chain 1 of the video manager menu domain, its pre-commands the
// title into GPRM0, then a compare-and-jump pair per title.
std::size_t NextTitleJumpOffset(const std::vector<uint8_t>& vmg, int k) {
  const std::size_t unit = std::size_t{GetBe32(vmg.data() + 0x0C8)} * 2048 + 16;
  const std::size_t chain = unit + GetBe32(vmg.data() + unit + 8 + 4);
  return chain + 0xEC + 8 + 8 * static_cast<std::size_t>(2 * k);
}

// Endless playback through five titles on a disc of three: after title 3
// comes title 1 again.
TEST_F(StartAndTitleEnd, NextTitleChainPastTheDiscsTitlesWrapsToTitle1) {
  for (bool asTheCountSays : {true, false}) {
    SCOPED_TRACE(asTheCountSays ? "jump to title 4 as the count says" : "built");
    Build({Vts(1, KindRoot), Vts(2, KindRoot), Vts(3, KindRoot)}, 0x03000000, 3);
    project_->titleCount = 5;
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project_, *dir_, &report)) << report;
    if (asTheCountSays) {
      const std::vector<uint8_t> vmg = test::ReadFile(File("VIDEO_TS.IFO"));
      PatchInformation(File("VIDEO_TS.IFO"), NextTitleJumpOffset(vmg, 3),
                       NavCommand{0x30, 0x22, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01});
    }
    const PlayResult r = PlayInChild(Folder(), false);
    if (asTheCountSays) {
      EXPECT_EQ(r.ending, Ending::Aborts) << Describe(r);
    } else {
      EXPECT_NE(r.ending, Ending::Aborts) << Describe(r);
      EXPECT_EQ(std::vector<int>(std::begin(r.titleStarts), std::end(r.titleStarts)), (std::vector<int>{3, 1, 2, 3}))
          << Describe(r);
    }
  }
}

}  // namespace
}  // namespace brambling
