// Audio, subtitle and angle buttons played by libdvdnav: the selection is
// set (the stream menus' pre-commands highlight the button of the current
// stream, so opening the menu shows it), and the pressed button stays
// highlighted on a page whose forced-select button would otherwise be lit
// again, also when the program chain the button names is missing (libdvdnav
// itself lights the forced button again on a change of the subpicture
// stream).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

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
using test::TempFolder;
using test::TestButton;

std::string Describe(const DvdState& s) { return test::DescribeState(s); }

// Title set 1 only; First Play shows its root menu, whose first menu button
// is forced-selected (a new root page's default). Root menu buttons: 1 audio
// menu, 2 subtitle menu, 3 angle menu, then the stream buttons of kCases,
// then the audio selection as it was written before: restart the cell with
// the pressed button (typed). The stream menus have five buttons and a
// sixth that opens the menu again.
struct StreamCase {
  const char* what;
  TestButton button;
  int menuButton;  // the root menu's button that opens the stream's menu
  int shown;       // the button the stream menu's pre-commands highlight
  // libdvdnav lights the forced-select button of the page again whenever
  // the subpicture stream changes.
  bool keepsHighlight;
};
const StreamCase kCases[] = {
    {"audio stream 2", {SelectAudio, 1, 0}, 1, 2, true},
    {"audio stream 3, then a chain the disc lacks", {SelectAudio, 2, 9}, 1, 3, true},
    {"subtitle stream 2 shown", {SelectSubtitle, 2, 0}, 2, 3, false},  // button 1 is "off"
    {"angle 4", {SelectAngle, 3, 0}, 3, 4, true},
};
constexpr int kFirstCaseButton = 4;
constexpr int kRestartButton = kFirstCaseButton + static_cast<int>(std::size(kCases));
constexpr int kMenuAgainButton = 6;

class StreamSelections : public ::testing::Test {
 protected:
  void SetUp() override {
    auto project = test::NewDriverProject(4, 2);
    project->firstPlaySetting = 1;  // title set 1's root menu
    const int root = AppendPage(*project, TitleSet, 0, KindRoot,
                                {{AudioMenu, 0},
                                 {SubtitleMenu, 0},
                                 {AngleMenu, 0},
                                 kCases[0].button,
                                 kCases[1].button,
                                 kCases[2].button,
                                 kCases[3].button,
                                 {HexCommand}});
    SlotCommand& restart = project->slotCommand[MenuButtonSlot(*project, root, kRestartButton - 1)];
    const uint8_t linkTopCell[8] = {0x51, 0x01, 0x00, 0x81, 0x00, 0x00, uint8_t(kRestartButton * 4), 0x01};
    std::memcpy(restart.command, linkTopCell, 8);
    for (int kind : {KindAudio, KindSubtitle, KindAngle}) {
      const uint8_t again = static_cast<uint8_t>(AudioMenu + kind - KindAudio);
      AppendPage(*project, TitleSet, 0, kind,
                 {{ButtonDisabled}, {ButtonDisabled}, {ButtonDisabled}, {ButtonDisabled}, {ButtonDisabled}, {again}});
    }
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(*project, dir_, &report)) << report;
  }
  DvdState Start(DvdPlayer& player) {
    std::string error;
    EXPECT_TRUE(player.Open(dir_ / "VIDEO_TS", &error)) << error;
    return player.Run();
  }

  TempFolder dir_;
};

TEST_F(StreamSelections, TheSelectionIsSetAndThePressedButtonStaysLit) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const StreamCase& c = kCases[i];
    SCOPED_TRACE(c.what);
    DvdPlayer player;
    const DvdState root = Start(player);
    ASSERT_TRUE(root.ok) << Describe(root);
    ASSERT_EQ(root.domain, DvdDomain::TitleSetMenu) << Describe(root);
    ASSERT_EQ(root.forcedSelect, 1) << Describe(root);
    const int button = kFirstCaseButton + static_cast<int>(i);
    const DvdState pressed = player.Press(button);
    ASSERT_TRUE(pressed.ok) << Describe(pressed);
    EXPECT_EQ(pressed.navSector, root.navSector) << Describe(pressed);
    if (c.keepsHighlight) {
      EXPECT_EQ(pressed.highlighted, button) << Describe(pressed);
    }
    // libdvdnav also lights the forced-select button of the page it comes
    // from when it enters a menu, so the stream menu is opened twice: the
    // second time from itself, where no button is forced.
    const DvdState menu = player.Press(c.menuButton);
    ASSERT_TRUE(menu.ok) << Describe(menu);
    ASSERT_NE(menu.navSector, root.navSector) << Describe(menu);
    const DvdState again = player.Press(kMenuAgainButton);
    ASSERT_TRUE(again.ok) << Describe(again);
    EXPECT_EQ(again.navSector, menu.navSector) << Describe(again);
    EXPECT_EQ(again.highlighted, c.shown) << Describe(again);
  }
}

// Why the selection does not restart the cell: the player lights the
// forced-select button of the page again.
TEST_F(StreamSelections, RestartingTheCellWouldLightTheForcedButton) {
  DvdPlayer player;
  const DvdState root = Start(player);
  ASSERT_TRUE(root.ok) << Describe(root);
  const DvdState pressed = player.Press(kRestartButton);
  ASSERT_TRUE(pressed.ok) << Describe(pressed);
  EXPECT_EQ(pressed.navSector, root.navSector) << Describe(pressed);
  EXPECT_EQ(pressed.highlighted, root.forcedSelect) << Describe(pressed);
}

}  // namespace
}  // namespace brambling
