// A finished disc from the finished pipeline's own parts, the film helper
// aside: the menus built in studio range and re-timed, a title multiplexed
// from streams ffmpeg makes, and the finished information files. libdvdnav
// starts in the title set's root menu; each of its chapter buttons starts
// its chapter, and the menu's second page, no menu's entry, is reached by
// its link button and plays the chapter its button names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disc/finished_information.h"
#include "film/title_streams.h"
#include "model/project.h"
#include "mux/finished_menu_vob.h"
#include "mux/finished_title_mux.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/dvd_ready_streams.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/vob_build_fixtures.h"

namespace brambling {
namespace {

using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;

class FinishedDiscChapters : public ::testing::Test {
 protected:
  void SetUp() override {
    Project& project = *setup_.project;
    project.firstPlaySetting = 1;  // title set 1's root menu
    test::AppendPage(project, TitleSet, 0, KindRoot,
                     {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}, {PlayVtsChapter, 0, 2}});
    test::AppendPage(project, TitleSet, 0, KindRoot, {{PlayVtsChapter, 0, 2}});
    CompileButtonCommands(project);

    MenuLayout menus;
    test::RecordingBuildHost ui;
    PictureLoader loader(setup_.host, nullptr);
    VobBuilders builders(setup_.host, setup_.trace.get(), setup_.record, ui, loader);
    builders.SetMenuProfile(MenuProfile::Finished);
    ASSERT_EQ(builders.BuildMenuVobs(project, menus), kVobOk);
    std::string error;
    ASSERT_TRUE(RetimeFinishedMenuVobs(menus, Disc(), error)) << error;

    film::TitleStreams streams;
    ASSERT_TRUE(test::WriteDvdReadyStreams(setup_.folder.path(), false, {"ja"}, streams));
    streams.chapterFrames = {0, 30, 60};
    FinishedTitleLayout title;
    ASSERT_EQ(WriteFinishedTitleVobs(streams, Disc(), 1, title, {}, error), FinishedMuxStatus::Done) << error;
    title_ = title;

    std::string failed;
    ASSERT_EQ(WriteFinishedInformation(project, menus, {title}, {}, Disc(), failed), kFinishedInformationWritten)
        << failed;
    test::DvdReadFolder dvd(Disc());
    ASSERT_NE(dvd.Ifo(0), nullptr);
    ifo_handle_t* vts = dvd.Ifo(1);
    ASSERT_NE(vts, nullptr);
    for (const std::string& message : dvd.messages()) ADD_FAILURE() << "libdvdread: " << message;
    ASSERT_EQ(vts->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 2);
    EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0x83);
    EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->pgci_srp[1].entry_id, 0x00);
  }

  std::string Disc() const { return setup_.folder.File("out"); }

  DvdState OpenInMenu(DvdPlayer& player) {
    std::string error;
    EXPECT_TRUE(player.Open(Disc(), &error)) << error;
    DvdState menu = player.Run();
    EXPECT_TRUE(menu.ok) << test::DescribeState(menu);
    EXPECT_EQ(menu.domain, DvdDomain::TitleSetMenu) << test::DescribeState(menu);
    return menu;
  }

  test::VobBuildSetup setup_;
  FinishedTitleLayout title_;
};

TEST_F(FinishedDiscChapters, EveryChapterButtonStartsItsChapter) {
  for (int chapter = 1; chapter <= 3; ++chapter) {
    SCOPED_TRACE(chapter);
    DvdPlayer player;
    const DvdState menu = OpenInMenu(player);
    ASSERT_EQ(menu.buttonCount, 5) << "three menu buttons and two link buttons";
    const DvdState s = player.Press(chapter);
    ASSERT_TRUE(s.ok) << test::DescribeState(s);
    EXPECT_EQ(s.domain, DvdDomain::Title) << test::DescribeState(s);
    EXPECT_EQ(s.title, 1);
    EXPECT_EQ(s.part, chapter) << test::DescribeState(s);
    EXPECT_EQ(s.navSector, title_.cells[chapter - 1].firstSector) << test::DescribeState(s);
  }
}

TEST_F(FinishedDiscChapters, SecondMenuPageAnswersItsLinkButton) {
  DvdPlayer player;
  const DvdState first = OpenInMenu(player);
  const DvdState second = player.Press(first.buttonCount);  // "next page"
  ASSERT_TRUE(second.ok) << test::DescribeState(second);
  ASSERT_EQ(second.domain, DvdDomain::TitleSetMenu) << test::DescribeState(second);
  EXPECT_NE(second.navSector, first.navSector);
  const DvdState s = player.Press(1);
  EXPECT_EQ(s.domain, DvdDomain::Title) << test::DescribeState(s);
  EXPECT_EQ(s.part, 3) << test::DescribeState(s);
}

}  // namespace
}  // namespace brambling
