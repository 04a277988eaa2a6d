// The finished disc's information files over real VOBs, played by
// libdvdnav: the menus and the title of a built disc, described again by
// the finished writers from their layouts, reach every chapter from the
// chapter buttons, and a menu's later page still answers its link button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/finished_information.h"
#include "model/project.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/ifo_dvdread.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdReadFolder;
using test::DvdState;
using test::TempFolder;

constexpr int64_t kVobuTicks = 15 * 3003;

// A domain's menus as the menu VOBs were laid out, read from the built
// disc's cell addresses and VOBU map: page i of the domain is VOB i + 1.
void ReadMenuDomain(const ifo_handle_t* ifo, int domain, int firstPage, MenuLayout& menus) {
  if (ifo->menu_c_adt == nullptr) return;
  const c_adt_t* cells = ifo->menu_c_adt;
  const int entries = static_cast<int>((cells->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t));
  const vobu_admap_t* map = ifo->menu_vobu_admap;
  const int vobus = static_cast<int>((map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4);
  MenuLayout::Domain& d = menus.domains[domain];
  d.firstPage = firstPage;
  d.pageCount = entries;
  for (int i = 0; i < entries; ++i) {
    MenuLayout::Page& page = menus.pages[firstPage + i];
    page.endSector = cells->cell_adr_table[i].last_sector + 1;
    page.lastVobuSector = cells->cell_adr_table[i].start_sector;
    for (int k = 0; k < vobus; ++k)
      if (map->vobu_start_sectors[k] < page.endSector)
        page.lastVobuSector = std::max(page.lastVobuSector, map->vobu_start_sectors[k]);
    d.totalSectors = page.endSector;
  }
  menus.highestDomain = std::max(menus.highestDomain, domain);
}

// The title as the title VOB was laid out: its cells and VOBUs, a VOBU of
// fifteen pictures each.
FinishedTitleLayout ReadTitle(const ifo_handle_t* vts, uint32_t vobSectors) {
  FinishedTitleLayout title;
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  for (int c = 0; c < pgc->nr_of_cells; ++c) {
    FinishedCell cell;
    cell.firstSector = pgc->cell_playback[c].first_sector;
    cell.lastVobuStartSector = pgc->cell_playback[c].last_vobu_start_sector;
    cell.lastSector = pgc->cell_playback[c].last_sector;
    cell.vobId = pgc->cell_position[c].vob_id_nr;
    cell.cellId = pgc->cell_position[c].cell_nr;
    title.cells.push_back(cell);
  }
  const vobu_admap_t* map = vts->vts_vobu_admap;
  const int vobus = static_cast<int>((map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4);
  for (int k = 0; k < vobus; ++k) {
    FinishedVobu vobu;
    vobu.firstSector = map->vobu_start_sectors[k];
    vobu.lastSector = k + 1 < vobus ? map->vobu_start_sectors[k + 1] - 1 : vobSectors - 1;
    vobu.startPts = k * kVobuTicks;
    vobu.endPts = (k + 1) * kVobuTicks;
    for (std::size_t c = 0; c < title.cells.size(); ++c)
      if (vobu.firstSector >= title.cells[c].firstSector) vobu.cell = static_cast<int>(c);
    title.vobus.push_back(vobu);
  }
  for (FinishedCell& cell : title.cells) {
    for (const FinishedVobu& vobu : title.vobus) {
      if (vobu.firstSector == cell.firstSector) cell.startPts = vobu.startPts;
      if (vobu.firstSector == cell.lastVobuStartSector) cell.endPts = vobu.endPts;
    }
  }
  title.vobFileSectors = {vobSectors};
  title.durationTicks = vobus * kVobuTicks;
  return title;
}

class FinishedPlayback : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_ / "VIDEO_TS"; }

  // Builds the disc, then writes the finished information files over it
  // from the layouts read back.
  void BuildFinished(Project& project, int titleMenuPages, int rootPages) {
    std::string report;
    ASSERT_TRUE(test::BuildDiscInto(project, dir_, &report)) << report;
    MenuLayout menus;
    std::vector<FinishedTitleLayout> titles;
    {
      DvdReadFolder dvd(Folder());
      ifo_handle_t* vmg = dvd.Ifo(0);
      ifo_handle_t* vts = dvd.Ifo(1);
      ASSERT_NE(vmg, nullptr);
      ASSERT_NE(vts, nullptr);
      ReadMenuDomain(vmg, 0, 0, menus);
      ReadMenuDomain(vts, 1, titleMenuPages, menus);
      ASSERT_EQ(menus.domains[1].pageCount, rootPages);
      const auto sectors = std::filesystem::file_size(Folder() + "/VTS_01_1.VOB") / 2048;
      titles.push_back(ReadTitle(vts, static_cast<uint32_t>(sectors)));
    }
    cells_ = titles[0].cells;
    std::string failed;
    ASSERT_EQ(WriteFinishedInformation(project, menus, titles, {}, Folder(), failed), kFinishedInformationWritten)
        << failed;

    DvdReadFolder dvd(Folder());
    ifo_handle_t* vts = dvd.Ifo(1);
    ASSERT_NE(dvd.Ifo(0), nullptr);
    ASSERT_NE(vts, nullptr);
    for (const std::string& message : dvd.messages()) ADD_FAILURE() << "libdvdread: " << message;
    EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->pgci_srp[1].entry_id, 0x00) << "the root menu's second page is no entry";
  }

  DvdState OpenAndRun(DvdPlayer& player) {
    std::string error;
    EXPECT_TRUE(player.Open(Folder(), &error)) << error;
    return player.Run();
  }

  TempFolder dir_;
  std::vector<FinishedCell> cells_;
};

TEST_F(FinishedPlayback, ChapterButtonsReachEveryChapterOfTheTitle) {
  std::unique_ptr<Project> project = test::NewDriverProject(6, 2);  // 3 s in three chapters
  project->firstPlaySetting = 1;                                    // title set 1's root menu
  AppendPage(*project, TitleSet, 0, KindRoot, {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}, {PlayVtsChapter, 0, 2}});
  AppendPage(*project, TitleSet, 0, KindRoot, {{PlayVtsChapter, 0, 2}});
  BuildFinished(*project, 0, 2);
  ASSERT_EQ(cells_.size(), 3u);

  for (int chapter = 1; chapter <= 3; ++chapter) {
    SCOPED_TRACE(chapter);
    DvdPlayer player;
    DvdState menu = OpenAndRun(player);
    ASSERT_TRUE(menu.ok) << test::DescribeState(menu);
    ASSERT_EQ(menu.domain, DvdDomain::TitleSetMenu) << test::DescribeState(menu);
    DvdState s = player.Press(chapter);
    ASSERT_TRUE(s.ok) << test::DescribeState(s);
    EXPECT_EQ(s.domain, DvdDomain::Title) << test::DescribeState(s);
    EXPECT_EQ(s.title, 1);
    EXPECT_EQ(s.part, chapter) << test::DescribeState(s);
  }

  // The second root page is no menu's entry, and its link button still
  // leads there from the first page; its button plays chapter 3.
  DvdPlayer player;
  DvdState first = OpenAndRun(player);
  ASSERT_TRUE(first.ok) << test::DescribeState(first);
  DvdState second = player.Press(first.buttonCount);  // the "next page" link button
  ASSERT_TRUE(second.ok) << test::DescribeState(second);
  ASSERT_EQ(second.domain, DvdDomain::TitleSetMenu) << test::DescribeState(second);
  EXPECT_NE(second.navSector, first.navSector);
  DvdState s = player.Press(1);
  EXPECT_EQ(s.part, 3) << test::DescribeState(s);
}

}  // namespace
}  // namespace brambling
