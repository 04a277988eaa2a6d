// Buttons that name a title, chapter, menu or program chain the built disc
// does not have, played by libdvdnav (the virtual machine of VLC and other
// players). Written as the category gives them, such jumps make libdvdnav
// abort (an assertion) or end playback; the build compiles them to keep the
// page instead, and the last title, chapter, menu and chain that the disc
// has are still reached. Every press runs in a child process, so an abort
// shows as a result instead of ending the test program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::Ending;
using test::EndingName;
using test::TempFolder;
using test::TestButton;

// Where a press must land: domain, title set (0: any), title and chapter
// (-1: any).
struct Landing {
  DvdDomain domain;
  int vts = 0, title = -1, part = -1;
};

struct TargetCase {
  const char* what;
  TestButton button;
  Ending unchecked;  // what libdvdnav does with the category's own bytes
};
struct ReachedCase {
  const char* what;
  TestButton button;
  Landing landing;
};

// Disc 1: title sets 1..3 (title set 2 has no menu pages), a main feature
// of 2 chapters.
//   Title menu (chains 2; chain 1 is the next-title chain): button 1 root
//   menu of title set 1, then kTitleMenuCases, then kTitleMenuReached.
//   Title set 1 root menu (chain 1): kTitleSetCases, kTitleSetReached.
//   Title set 1 chapter menu (chain 2), title set 3 root menu.
const TargetCase kTitleMenuCases[] = {
    {"title 4 (3 title sets)", {PlayTitle, 3}, Ending::Aborts},
    {"video manager chain 3", {TitleMenuOrVmgmPgc, 3}, Ending::Aborts},
    {"root menu of title set 2 (no menu pages)", {RootMenu, 1}, Ending::Stops},
    {"root menu of title set 4 (not built)", {RootMenu, 3}, Ending::Stops},
    {"chapter menu of title set 3 (a root menu only)", {ChapterMenu, 2}, Ending::Aborts},
    {"audio menu of title set 1", {AudioMenu, 0}, Ending::Aborts},
    {"subtitle menu of title set 1", {SubtitleMenu, 0}, Ending::Aborts},
    {"angle menu of title set 1", {AngleMenu, 0}, Ending::Aborts},
    {"chain 3 of the title menu", {PageOrPgc, ChosenPgc, 2}, Ending::Aborts},
    {"audio stream, then chain 3", {SelectAudio, 0, 3}, Ending::Aborts},
};
const ReachedCase kTitleMenuReached[] = {
    {"title 3", {PlayTitle, 2}, {DvdDomain::Title, 3, 3, 1}},
    {"chapter menu of title set 1", {ChapterMenu, 0}, {DvdDomain::TitleSetMenu, 1}},
    {"root menu of title set 3", {RootMenu, 2}, {DvdDomain::TitleSetMenu, 3}},
};
const TargetCase kTitleSetCases[] = {
    {"title 2 of the title set (one title)", {PlayVtsTitle, 1}, Ending::Stops},
    {"chapter 3 (2 chapters)", {PlayVtsChapter, 0, 2}, Ending::Stops},
    {"chapter 1 of title 2", {PlayVtsChapter, 1, 0}, Ending::Stops},
    {"own audio menu", {AudioMenu, 0}, Ending::Aborts},
    {"video manager chain 3", {TitleMenuOrVmgmPgc, 3}, Ending::Aborts},
    {"chain 3 of the title set", {PageOrPgc, ChosenPgc, 2}, Ending::Aborts},
    {"subtitle stream, then chain 3", {SelectSubtitle, 1, 3}, Ending::Aborts},
    {"angle, then chain 5", {SelectAngle, 0, 5}, Ending::Aborts},
};
const ReachedCase kTitleSetReached[] = {
    {"chapter 2", {PlayVtsChapter, 0, 1}, {DvdDomain::Title, 1, 1, 2}},
    {"video manager chain 2: the title menu page", {TitleMenuOrVmgmPgc, 2}, {DvdDomain::VideoManagerMenu}},
    {"chain 2: the chapter menu", {PageOrPgc, ChosenPgc, 1}, {DvdDomain::TitleSetMenu, 1}},
};

// Disc 2: no title menu; First Play shows title set 1's root menu.
const TargetCase kNoTitleMenuCases[] = {
    {"the title menu", {TitleMenuOrVmgmPgc, 0}, Ending::Aborts},
    {"video manager chain 2", {TitleMenuOrVmgmPgc, 2}, Ending::Aborts},
};
const ReachedCase kNoTitleMenuReached[] = {
    {"video manager chain 1: the next title", {TitleMenuOrVmgmPgc, 1}, {DvdDomain::Title, 1, 1, 1}},
};

template <typename T, std::size_t N>
void AddButtons(std::vector<TestButton>& to, const T (&cases)[N]) {
  for (const T& c : cases) to.push_back(c.button);
}

// AppendPage takes an initializer list; the pages here are longer.
int AppendPageOf(Project& project, int domain, int vtsIndex, int kind, const std::vector<TestButton>& buttons) {
  const int page = AppendPage(project, domain, vtsIndex, kind, {{EndPlayback}});
  if (page < 0) return page;
  project.pages[page].menuButtonCount = static_cast<int32_t>(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SlotCommand& c = project.slotCommand[FirstSlotOf(project, page) + kMenuSlotBase + static_cast<int>(i)];
    c = SlotCommand{};
    c.category = buttons[i].category;
    c.parameter1 = buttons[i].parameter1;
    c.parameter2 = buttons[i].parameter2;
  }
  return page;
}

// Gives every menu button the bytes its category gives on its page (with
// the domain's own rules) as a typed code, so the build stores them as
// they are: the disc as it was built before its targets were checked.
void TypeCategoryBytes(Project& project) {
  for (int p = 0; p < project.pageCount; ++p) {
    const PagePosition position = PagePositionOf(project, p);
    for (int b = 0; b < project.pages[p].menuButtonCount; ++b) {
      SlotCommand& c = project.slotCommand[FirstSlotOf(project, p) + kMenuSlotBase + b];
      const NavCommand bytes = EncodeCommand(c, position, b + 1);
      std::memcpy(c.command, bytes.data(), 8);
      c.category = HexCommand;
    }
  }
}

class ButtonTargetDiscs : public ::testing::Test {
 public:
  // Disc 1, or disc 2 (withTitleMenu false).
  void Build(bool withTitleMenu, bool categoryBytesAsTyped) {
    project_ = test::NewDriverProject(4, 2);
    if (withTitleMenu) {
      std::vector<TestButton> top{{RootMenu, 0}};
      AddButtons(top, kTitleMenuCases);
      AddButtons(top, kTitleMenuReached);
      AppendPageOf(*project_, TitleMenu, 0, KindRoot, top);
      std::vector<TestButton> root;
      AddButtons(root, kTitleSetCases);
      AddButtons(root, kTitleSetReached);
      AppendPageOf(*project_, TitleSet, 0, KindRoot, root);
      AppendPage(*project_, TitleSet, 0, KindChapter, {{EndPlayback}});
      AppendPage(*project_, TitleSet, 2, KindRoot, {{EndPlayback}});
    } else {
      project_->firstPlaySetting = 1;  // title set 1's root menu
      std::vector<TestButton> root;
      AddButtons(root, kNoTitleMenuCases);
      AddButtons(root, kNoTitleMenuReached);
      AppendPageOf(*project_, TitleSet, 0, KindRoot, root);
    }
    if (categoryBytesAsTyped) TypeCategoryBytes(*project_);
    dir_ = std::make_unique<TempFolder>();
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project_, *dir_, &report)) << report;
  }
  test::PressLanding Press(const std::vector<int>& path, int button) {
    return test::PressInChild(*dir_ / "VIDEO_TS", path, button);
  }

 private:
  std::unique_ptr<TempFolder> dir_;
  std::unique_ptr<Project> project_;
};

// The pages' cases with the button numbers and the way to their page.
struct PageCases {
  std::vector<int> path;
  int firstButton;
  const TargetCase* cases;
  std::size_t count;
};

template <std::size_t N>
PageCases Cases(std::vector<int> path, int firstButton, const TargetCase (&cases)[N]) {
  return {std::move(path), firstButton, cases, N};
}

// Builds both discs and presses every button of their TargetCase lists.
template <typename Check>
void PressEveryTargetCase(ButtonTargetDiscs& discs, bool categoryBytesAsTyped, Check check) {
  for (bool withTitleMenu : {true, false}) {
    SCOPED_TRACE(withTitleMenu ? "disc 1" : "disc 2");
    discs.Build(withTitleMenu, categoryBytesAsTyped);
    const std::vector<PageCases> pages =
        withTitleMenu ? std::vector<PageCases>{Cases({}, 2, kTitleMenuCases), Cases({1}, 1, kTitleSetCases)}
                      : std::vector<PageCases>{Cases({}, 1, kNoTitleMenuCases)};
    for (const PageCases& page : pages) {
      for (std::size_t i = 0; i < page.count; ++i) {
        const TargetCase& c = page.cases[i];
        SCOPED_TRACE(c.what);
        check(c, discs.Press(page.path, page.firstButton + static_cast<int>(i)));
      }
    }
  }
}

TEST_F(ButtonTargetDiscs, CategoryBytesUncheckedStopOrAbortThePlayer) {
  PressEveryTargetCase(*this, true, [](const TargetCase& c, const test::PressLanding& r) {
    EXPECT_EQ(r.ending, c.unchecked) << test::DescribeLanding(r);
  });
}

TEST_F(ButtonTargetDiscs, CompiledTheyKeepThePage) {
  PressEveryTargetCase(*this, false, [](const TargetCase&, const test::PressLanding& r) {
    ASSERT_EQ(r.ending, Ending::Rests) << test::DescribeLanding(r);
    EXPECT_TRUE(r.SamePage()) << test::DescribeLanding(r);
  });
}

TEST_F(ButtonTargetDiscs, WhatTheDiscHasIsReached) {
  struct PageReached {
    bool withTitleMenu;
    std::vector<int> path;
    int firstButton;
    const ReachedCase* cases;
    std::size_t count;
  } pages[] = {
      {true, {}, 2 + static_cast<int>(std::size(kTitleMenuCases)), kTitleMenuReached, std::size(kTitleMenuReached)},
      {true, {1}, 1 + static_cast<int>(std::size(kTitleSetCases)), kTitleSetReached, std::size(kTitleSetReached)},
      {false,
       {},
       1 + static_cast<int>(std::size(kNoTitleMenuCases)),
       kNoTitleMenuReached,
       std::size(kNoTitleMenuReached)},
  };
  for (bool withTitleMenu : {true, false}) {
    SCOPED_TRACE(withTitleMenu ? "disc 1" : "disc 2");
    Build(withTitleMenu, false);
    for (const PageReached& page : pages) {
      if (page.withTitleMenu != withTitleMenu) continue;
      for (std::size_t i = 0; i < page.count; ++i) {
        const ReachedCase& c = page.cases[i];
        SCOPED_TRACE(c.what);
        const test::PressLanding r = Press(page.path, page.firstButton + static_cast<int>(i));
        ASSERT_EQ(r.ending, Ending::Rests) << test::DescribeLanding(r);
        EXPECT_EQ(r.domain, c.landing.domain) << test::DescribeLanding(r);
        if (c.landing.vts != 0) {
          EXPECT_EQ(r.vts, c.landing.vts) << test::DescribeLanding(r);
        }
        if (c.landing.title >= 0) {
          EXPECT_EQ(r.title, c.landing.title) << test::DescribeLanding(r);
        }
        if (c.landing.part >= 0) {
          EXPECT_EQ(r.part, c.landing.part) << test::DescribeLanding(r);
        }
        EXPECT_FALSE(r.SamePage()) << test::DescribeLanding(r);
      }
    }
  }
}

}  // namespace
}  // namespace brambling
