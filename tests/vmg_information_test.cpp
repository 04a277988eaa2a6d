/*
 * Builds small discs in a temporary folder and checks the disc-wide information file VIDEO_TS.IFO,
 * both as raw bytes and as libdvdread parses it. A typical test appends pages to the project, runs
 * BuildDisc, and then compares tables, sector numbers and navigation commands with values worked
 * out by hand. Sector positions depend on the sizes of all tables before them, so a change in one
 * table's size moves many expectations. The last tests make the writer fail on purpose or call the
 * in-memory builder directly.
 */
#include "disc/vmg_information.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "base/big_endian.h"
#include "disc/main_feature_settings.h"
#include "support/ifo_disc.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::BuildDisc;
using test::CommandsOf;
using test::DiscShape;
using test::DvdReadFolder;
using test::ReadFile;
using test::TimeOf;
using Bytes4 = std::array<uint8_t, 4>;
using Bytes8 = std::array<uint8_t, 8>;

// Loads the constant 1 into general register 0: the register number is in byte 3 and the value in
// bytes 4 and 5.
const Bytes8 kSetGprm0To1 = {0x71, 0, 0, 0, 0, 0x01, 0, 0};
// JumpSS to the title menu of the disc-wide menus, menu id 2 with 0x40 added in byte 5.
const Bytes8 kTitleMenuJump = {0x30, 0x06, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00};

// Takes the expected block from the program's own table, so the tests check which block a page
// gets and what follows it, not the bytes within the block.
std::vector<Bytes8> Block(int block, std::vector<Bytes8> then = {}) {
  const MenuPreCommandBlock& b = MenuPreCommandBlockOf(block);
  std::vector<Bytes8> commands(b.begin(), b.end());
  commands.insert(commands.end(), then.begin(), then.end());
  return commands;
}

// 61 .. 84 (GPRM0 := title), pairs for k = 1 .. t - 1, then "title 1"; a
// pair's jump past the disc's titles (discTitles) goes to title 1.
std::vector<Bytes8> NextTitleChain(int t, int discTitles = 99) {
  // For t = 3 the result is six commands: load the title number, compare with 1 and jump to 2,
  // compare with 2 and jump to 3, and finally jump to 1. In general there are 2 * t commands.
  std::vector<Bytes8> commands{{0x61, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00}};
  for (int k = 1; k < t; ++k) {
    commands.push_back({0x71, 0x00, 0x00, 0x01, 0x00, uint8_t(k), 0x00, 0x00});
    // Jumps when registers 0 and 1 are equal; the line before has just put k into register 1, so
    // each pair must stay together.
    commands.push_back({0x30, 0x22, 0x00, 0x00, 0x00, uint8_t(k + 1 <= discTitles ? k + 1 : 1), 0x00, 0x01});
  }
  // Reached when no comparison matched, which is the case for the last title.
  commands.push_back({0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
  return commands;
}

// Needs the lsdvd program on the machine; the folder is quoted because the command is passed as
// one string.
std::string RunLsdvd(const std::string& folder) { return test::RunCommand("lsdvd -q " + test::ShellQuote(folder)).out; }

class VmgInformationFile : public ::testing::Test {
 protected:
  test::TempFolder temp;
  std::unique_ptr<Project> project = test::NewDiscProject();
};

// Menus only in title set 2, so title set 1 has none and the title menu is
// empty; First Play leads to title set 2's chapter menu.
TEST_F(VmgInformationFile, NoTitleMenuPages) {
  test::AppendPage(*project, TitleSet, 1, KindChapter);
  project->firstPlaySetting = PackFirstPlaySetting({0, 1, FirstPlayChapterMenu});
  // Entry 0 is the aspect of the disc-wide menus and entry n that of title set n; it shows up in
  // the video attributes at 0x100.
  project->menuAspect[0] = Aspect16x9;
  DiscShape shape;
  test::BuiltDisc disc = BuildDisc(*project, shape, temp.path());
  ASSERT_EQ(disc.vtsResults, (std::vector<int>{0, 0}));
  ASSERT_EQ(disc.vmgResult, 0);

  std::vector<uint8_t> ifo = ReadFile(disc.folder + "VIDEO_TS.IFO");
  EXPECT_EQ(ReadFile(disc.folder + "VIDEO_TS.BUP"), ifo);
  const uint32_t s = 1 + 1 + 1 + 1;  // MAT, TT_SRPT, PGCI_UT (the next-title chain), VTS_ATRT
  ASSERT_EQ(ifo.size(), s * 2048);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ifo.data() + 0x40), 16), "BRAMBLING/CORVID");
  EXPECT_EQ(GetBe16(ifo.data() + 0x100), 0x4E00u);
  EXPECT_EQ(GetBe32(ifo.data() + 0x22), 0x00FD0000u);

  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  const vmgi_mat_t& mat = *vmg->vmgi_mat;
  EXPECT_EQ(std::string(mat.vmg_identifier, 12), "DVDVIDEO-VMG");
  // Without a title-menu VOB only the information file and its equally long backup count: 2 * 4 -
  // 1 = 7.
  EXPECT_EQ(mat.vmg_last_sector, 2 * s - 1);
  EXPECT_EQ(mat.vmgi_last_sector, s - 1);
  EXPECT_EQ(mat.specification_version, 0x10);
  EXPECT_EQ(mat.vmg_nr_of_volumes, 1);
  EXPECT_EQ(mat.vmg_this_volume_nr, 1);
  EXPECT_EQ(mat.disc_side, 1);
  EXPECT_EQ(mat.vmg_nr_of_title_sets, 2);
  // The First Play chain starts at 0x400 and takes 236 bytes, 8 for the command table's header and
  // 8 for its one command: 0x400 + 252 - 1 = 0x4FB.
  EXPECT_EQ(mat.vmgi_last_byte, 0x4FBu);
  EXPECT_EQ(mat.first_play_pgc, 0x400u);
  // A zero sector pointer means that the part is absent. With no title-menu page there is no menu
  // VOB and thus no cell or VOBU table for it.
  EXPECT_EQ(mat.vmgm_vobs, 0u);
  EXPECT_EQ(mat.tt_srpt, 1u);
  EXPECT_EQ(mat.vmgm_pgci_ut, 2u);
  EXPECT_EQ(mat.ptl_mait, 0u);
  EXPECT_EQ(mat.vts_atrt, 3u);
  EXPECT_EQ(mat.txtdt_mgi, 0u);
  EXPECT_EQ(mat.vmgm_c_adt, 0u);
  EXPECT_EQ(mat.vmgm_vobu_admap, 0u);
  EXPECT_EQ(mat.nr_of_vmgm_audio_streams, 1);
  EXPECT_EQ(mat.nr_of_vmgm_subp_streams, 0);

  ASSERT_NE(vmg->first_play_pgc, nullptr);
  const pgc_command_tbl_t& fp = *vmg->first_play_pgc->command_tbl;
  // Byte 4 is title set 2, byte 3 title 1 and byte 5 the chapter menu, id 7 with the top bit set.
  EXPECT_EQ(CommandsOf(fp.pre_cmds, fp.nr_of_pre), (std::vector<Bytes8>{{0x30, 0x06, 0x00, 0x01, 0x02, 0x87, 0, 0}}));
  EXPECT_EQ(vmg->first_play_pgc->nr_of_cells, 0);
  // Offset 8 of the chain at 0x400 holds the prohibited user operations; of the low 25 bits only
  // bit 4 is clear.
  EXPECT_EQ(GetBe32(ifo.data() + 0x408), 0x01FFFFEFu);

  ASSERT_NE(vmg->pgci_ut, nullptr);
  const pgci_lu_t& unit = vmg->pgci_ut->lu[0];
  EXPECT_EQ(unit.exists, 0x80);
  ASSERT_EQ(unit.pgcit->nr_of_pgci_srp, 1);
  const pgc_t& next = *unit.pgcit->pgci_srp[0].pgc;
  // The bytes are hours, minutes, seconds and frames; the top two bits of the last one give the
  // frame rate, so 0xC0 is a zero time.
  EXPECT_EQ(TimeOf(next.playback_time), (Bytes4{0, 0, 0, 0xC0}));
  EXPECT_EQ(CommandsOf(next.command_tbl->pre_cmds, next.command_tbl->nr_of_pre), NextTitleChain(2));

  // Title set 1 starts after the VMG's information file and its backup.
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 2);
  // Title set 1 has no menus, so it consists of two copies of its information and the title VOB.
  const uint32_t vts1 = 2 * disc.records[0].informationSectors + disc.title.totalSectors;
  EXPECT_EQ(vmg->tt_srpt->title[0].title_set_sector, 2 * s);
  EXPECT_EQ(vmg->tt_srpt->title[1].title_set_sector, 2 * s + vts1);
  for (int v = 0; v < 2; ++v) {
    const title_info_t& title = vmg->tt_srpt->title[v];
    EXPECT_EQ(title.nr_of_angles, 1);
    EXPECT_EQ(title.nr_of_ptts, 3);
    EXPECT_EQ(title.title_set_nr, v + 1);
    EXPECT_EQ(title.vts_ttn, 1);
    // The title table is in sector 1; its entries follow an 8-byte header and take 12 bytes each.
    EXPECT_EQ(ifo[2048 + 8 + 12 * v], 0x14) << "title type";
  }

  // VTS_ATRT: each record holds bytes 0x100..0x3FF of its VTS_nn_0.IFO.
  ASSERT_EQ(vmg->vts_atrt->nr_of_vtss, 2);
  for (int v = 0; v < 2; ++v) {
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", v + 1);
    std::vector<uint8_t> vts = ReadFile(disc.folder + name);
    // Sector 3 holds an 8-byte header, two 4-byte pointers and then records of 776 bytes, so the
    // records start at 6160 and 6936.
    const uint32_t offset = 3 * 2048 + 4 * 2 + 776 * v + 8;
    EXPECT_EQ(GetBe32(ifo.data() + 3 * 2048 + 8 + 4 * v), 4 * 2 + 776 * v + 8);
    // The record states its last byte, 776 - 1 = 0x307. This field and the next four bytes come
    // before the 768 copied ones, hence the + 8 below.
    EXPECT_EQ(GetBe32(ifo.data() + offset), 0x307u);
    EXPECT_TRUE(std::equal(vts.begin() + 0x100, vts.begin() + 0x400, ifo.begin() + offset + 8)) << v;
  }
  EXPECT_EQ(vmg->vts_atrt->vts[1].nr_of_vtsm_subp_streams, 1);  // title set 2 has menus
  EXPECT_EQ(vmg->vts_atrt->vts[0].nr_of_vtsm_subp_streams, 0);
  // The message is streamed only on failure, when the list has an element, so front() is not
  // called on an empty list.
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

// A three-page title menu whose first page is the First Play page (shown
// 10 s), and three title sets each with a root page.
TEST_F(VmgInformationFile, FirstPlayPageAndTitleMenuChains) {
  // The top bit marks the First Play page and the low bits hold the display time less one: 9 means
  // 10 s.
  test::AppendPage(*project, TitleMenu, 0, 0).firstPlay = static_cast<int32_t>(0x80000009u);
  test::AppendPage(*project, TitleMenu, 0, 0);
  test::AppendPage(*project, TitleMenu, 0, 0);
  for (int v = 0; v < 3; ++v) test::AppendPage(*project, TitleSet, v, KindRoot);
  DiscShape shape;
  test::BuiltDisc disc = BuildDisc(*project, shape, temp.path());
  ASSERT_EQ(disc.vtsResults, (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(disc.vmgResult, 0);
  // The First Play page takes two VOBUs per second, 20 for 10 s, at 2 sectors each; the two still
  // pages add 3 sectors each: 40 + 6 = 46.
  const uint32_t m0 = 20 * shape.firstPlayVobuSectors + 2 * shape.stillPageSectors;  // 46

  std::vector<uint8_t> ifo = ReadFile(disc.folder + "VIDEO_TS.IFO");
  EXPECT_EQ(ReadFile(disc.folder + "VIDEO_TS.BUP"), ifo);
  const uint32_t s = static_cast<uint32_t>(ifo.size() / 2048);
  EXPECT_EQ(s, 1 + 1 + 1 + 2 + 1 + 1u);  // PGCI_UT: 32 + 292 + 1,014 bytes; VTS_ATRT: 2,348 bytes

  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  const vmgi_mat_t& mat = *vmg->vmgi_mat;
  // Information, menu VOB and backup follow each other: 7 + 46 + 7 sectors, the last being number
  // 59.
  EXPECT_EQ(mat.vmg_last_sector, 2 * s + m0 - 1);
  EXPECT_EQ(mat.vmgm_vobs, s);
  EXPECT_EQ(mat.vts_atrt, 3u);
  EXPECT_EQ(mat.vmgm_c_adt, 5u);
  EXPECT_EQ(mat.vmgm_vobu_admap, 6u);
  EXPECT_EQ(mat.nr_of_vmgm_subp_streams, 1);

  // First Play jumps to chain 2, the First Play page.
  const pgc_command_tbl_t& fp = *vmg->first_play_pgc->command_tbl;
  EXPECT_EQ(CommandsOf(fp.pre_cmds, fp.nr_of_pre), (std::vector<Bytes8>{{0x30, 0x06, 0x00, 0x02, 0x00, 0xC0, 0, 0}}));

  const pgcit_t& chains = *vmg->pgci_ut->lu[0].pgcit;
  ASSERT_EQ(chains.nr_of_pgci_srp, 4);
  // The entry mark, 0x80 with menu id 2, belongs to the first page that is not the First Play
  // page, here chain 3. The next-title chain in front shifts each page's chain number up by one.
  const uint8_t categories[4] = {0x00, 0x00, 0x82, 0x00};
  // Size of the next-title chain: 236 bytes of chain, 8 of command-table header and two 8-byte
  // commands per title, 292 for three titles.
  const uint32_t q = 244 + 16 * 3;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(chains.pgci_srp[i].entry_id, categories[i]) << i;
    // Four 8-byte pointers and the 8-byte header come first, then the 292-byte chain and page
    // chains of 330 bytes: the starts are 40, 332, 662 and 992.
    EXPECT_EQ(chains.pgci_srp[i].pgc_start_byte, i == 0 ? 8u * 4 + 8 : 8u * 4 + q + 330 * (i - 1) + 8) << i;
  }
  const pgc_t& next = *chains.pgci_srp[0].pgc;
  EXPECT_EQ(CommandsOf(next.command_tbl->pre_cmds, next.command_tbl->nr_of_pre), NextTitleChain(3));
  // Six commands of 8 bytes after the 8-byte header make 56 bytes, so the last one is 55.
  EXPECT_EQ(next.command_tbl->last_byte, 16 * 3 + 7);

  const pgc_t& firstPlay = *chains.pgci_srp[1].pgc;
  // Times are binary-coded decimal: 10 seconds is written 0x10, not 0x0A.
  EXPECT_EQ(TimeOf(firstPlay.playback_time), (Bytes4{0x00, 0x00, 0x10, 0xC0}));
  EXPECT_EQ(TimeOf(firstPlay.cell_playback[0].playback_time), (Bytes4{0x00, 0x00, 0x10, 0xC0}));
  // No still: the page plays for its 10 s and its post-command then leaves for the title menu.
  EXPECT_EQ(firstPlay.cell_playback[0].still_time, 0);
  EXPECT_EQ(firstPlay.cell_playback[0].first_sector, 0u);
  // The twentieth VOBU of 2 sectors starts at 19 * 2 = 38 and ends at 39.
  EXPECT_EQ(firstPlay.cell_playback[0].last_vobu_start_sector, 38u);
  EXPECT_EQ(firstPlay.cell_playback[0].last_sector, 39u);
  EXPECT_EQ(CommandsOf(firstPlay.command_tbl->pre_cmds, firstPlay.command_tbl->nr_of_pre), Block(0));
  EXPECT_EQ(CommandsOf(firstPlay.command_tbl->post_cmds, firstPlay.command_tbl->nr_of_post),
            std::vector<Bytes8>{kTitleMenuJump});  // FirstPlayJump of the default setting

  const pgc_t& entry = *chains.pgci_srp[2].pgc;
  // 0xFF holds the picture without a time limit, so this page needs no post-command.
  EXPECT_EQ(entry.cell_playback[0].still_time, 0xFF);
  // 0xD2 is the frame-rate bits 0xC0 plus 12 frames in binary-coded decimal.
  EXPECT_EQ(TimeOf(entry.playback_time), (Bytes4{0x00, 0x00, 0x00, 0xD2}));
  EXPECT_EQ(entry.cell_playback[0].first_sector, 40u);
  // A still page is one VOBU, so its last VOBU starts where the cell does.
  EXPECT_EQ(entry.cell_playback[0].last_vobu_start_sector, 40u);
  EXPECT_EQ(entry.cell_playback[0].last_sector, 42u);
  EXPECT_EQ(entry.cell_position[0].vob_id_nr, 2);
  EXPECT_EQ(CommandsOf(entry.command_tbl->pre_cmds, entry.command_tbl->nr_of_pre), Block(4, {kSetGprm0To1}));
  EXPECT_EQ(entry.command_tbl->nr_of_post, 0);
  const pgc_t& third = *chains.pgci_srp[3].pgc;
  EXPECT_EQ(CommandsOf(third.command_tbl->pre_cmds, third.command_tbl->nr_of_pre), Block(0, {kSetGprm0To1}));

  ASSERT_NE(vmg->menu_c_adt, nullptr);
  EXPECT_EQ(vmg->menu_c_adt->nr_of_vobs, 3);
  const uint32_t starts[3] = {0, 40, 43};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(vmg->menu_c_adt->cell_adr_table[i].vob_id, i + 1);
    EXPECT_EQ(vmg->menu_c_adt->cell_adr_table[i].start_sector, starts[i]);
    // Each cell ends right before the next one starts; the last one ends with the menu VOB, at
    // sector 45.
    EXPECT_EQ(vmg->menu_c_adt->cell_adr_table[i].last_sector, i == 2 ? m0 - 1 : starts[i + 1] - 1);
  }
  // 20 VOBUs of the First Play page, then one per still page.
  ASSERT_NE(vmg->menu_vobu_admap, nullptr);
  // A 4-byte header and 22 entries of 4 bytes take 92 bytes, so the last one is 91.
  EXPECT_EQ(vmg->menu_vobu_admap->last_byte, 4u * 22 + 3);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(vmg->menu_vobu_admap->vobu_start_sectors[k], 2u * k);
  EXPECT_EQ(vmg->menu_vobu_admap->vobu_start_sectors[20], 40u);
  EXPECT_EQ(vmg->menu_vobu_admap->vobu_start_sectors[21], 43u);

  // The title sets follow each other with their IFO, menus, title and BUP.
  uint32_t start = 2 * s + m0;
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(vmg->tt_srpt->title[v].title_set_sector, start) << v;
    // The 3 added sectors are the menu VOB of the single root page; the information counts twice
    // because of its backup.
    start += 2 * disc.records[v].informationSectors + disc.title.totalSectors + 3;
  }

  // Playback pattern 0: title sets 1 and 2 call the next-title chain, title
  // set 3 (the last) the title menu.
  for (int v = 1; v <= 3; ++v) {
    ifo_handle_t* vts = dvd.Ifo(v);
    ASSERT_NE(vts, nullptr);
    const pgc_command_tbl_t& post = *vts->vts_pgcit->pgci_srp[0].pgc->command_tbl;
    // Byte 3 selects chain 1, the next-title chain, and byte 4 is the cell to resume at. The last
    // title set calls the menu by its id instead.
    Bytes8 expected = v < 3 ? Bytes8{0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00}
                            : Bytes8{0x30, 0x08, 0x00, 0x00, 0x01, 0x42, 0x00, 0x00};
    EXPECT_EQ(CommandsOf(post.post_cmds, post.nr_of_post), std::vector<Bytes8>{expected}) << v;
  }
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();

  // lsdvd lists the three titles with their chapters and lengths.
  std::string listing = RunLsdvd(disc.folder);
  std::regex line(R"(Title: (\d+), Length: ([0-9:.]+) Chapters: (\d+), Cells: (\d+))");
  std::vector<std::string> titles;
  // The four groups are title, length, chapters and cells, joined by spaces, so that a wrong one
  // shows in a single text comparison.
  for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
    titles.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
  EXPECT_EQ(titles,
            (std::vector<std::string>{"01 00:00:05.000 03 03", "02 00:00:05.000 03 03", "03 00:00:05.000 03 03"}))
      << listing;
}

// The chain keeps its length, but its jumps past title 3 go to title 1.
// Title-set menu buttons into another title set jump to crossing chains
// after the pages' chains: one per distinct jump, in the order of first
// use, each a chain without programs or cells whose one pre-command makes
// the jump. A disc without title-menu pages has them right after the
// next-title chain.
TEST_F(VmgInformationFile, CrossingChainsFollowThePagesChains) {
  for (int titleMenuPages : {0, 2}) {
    SCOPED_TRACE(titleMenuPages);
    // A new project for each round; otherwise the pages of the first round would still be in the
    // second.
    project = test::NewDiscProject();
    for (int i = 0; i < titleMenuPages; ++i) test::AppendPage(*project, TitleMenu, 0, KindRoot);
    auto button = [&](int category, int p1, int p2) {
      // Works on the page appended last, so each call must directly follow its AppendPage.
      const int page = project->pageCount - 1;
      SlotCommand& c = project->slotCommand[MenuButtonSlot(*project, page, 0)];
      c = SlotCommand{};
      c.category = static_cast<uint8_t>(category);
      c.parameter1 = static_cast<uint8_t>(p1);
      c.parameter2 = static_cast<uint8_t>(p2);
    };
    test::AppendPage(*project, TitleSet, 0, KindRoot);
    button(ChapterMenu, 1, 0);  // title set 2's chapter menu
    test::AppendPage(*project, TitleSet, 1, KindRoot);
    button(PlayTitle, 0, 0);  // title 1
    test::AppendPage(*project, TitleSet, 1, KindChapter);
    button(ChapterMenu, 1, 0);  // its own chapter menu: no crossing
    test::AppendPage(*project, TitleSet, 2, KindRoot);
    button(PlayTitle, 0, 0);  // title 1 again: the same chain
    DiscShape shape;
    // A folder per round keeps the files of the two discs apart.
    test::BuiltDisc disc = BuildDisc(*project, shape, temp.path() + "/" + std::to_string(titleMenuPages));
    ASSERT_EQ(disc.vmgResult, 0);

    DvdReadFolder dvd(disc.folder);
    ifo_handle_t* vmg = dvd.Ifo(0);
    ASSERT_NE(vmg, nullptr);
    const pgcit_t& chains = *vmg->pgci_ut->lu[0].pgcit;
    const uint32_t n = static_cast<uint32_t>(titleMenuPages);
    // The next-title chain, the n page chains and two crossing chains. Three buttons leave their
    // title set or play a title, but two of them make the same jump.
    ASSERT_EQ(chains.nr_of_pgci_srp, n + 3);
    const uint32_t q = 244 + 16 * 3;
    // Header 8, pointers 8 * (n + 3), next-title chain 292, pages 330 * n and crossing chains 2 *
    // 252, less one: 827 for n = 0. The whole unit table ends 16 bytes later, for its header and
    // its one language entry.
    EXPECT_EQ(chains.last_byte, 338 * n + 16 * 3 + 259 + 2 * 260);
    EXPECT_EQ(vmg->pgci_ut->last_byte, 338 * n + 16 * 3 + 275 + 2 * 260);
    // In the order of first use: title set 1's button to the chapter menu of title set 2, then the
    // jump to title 1.
    const Bytes8 jumps[2] = {{0x30, 0x06, 0x00, 0x01, 0x02, 0x87, 0x00, 0x00},
                             {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}};
    for (uint32_t j = 0; j < 2; ++j) {
      SCOPED_TRACE(j);
      const pgci_srp_t& pointer = chains.pgci_srp[n + 1 + j];
      EXPECT_EQ(pointer.entry_id, 0x00);
      // A crossing chain takes 236 + 8 + 8 = 252 bytes; without title-menu pages the two start at
      // 324 and 576.
      EXPECT_EQ(pointer.pgc_start_byte, 8 * (n + 3) + q + 330 * n + 252 * j + 8);
      const pgc_t& chain = *pointer.pgc;
      EXPECT_EQ(chain.nr_of_programs, 0);
      EXPECT_EQ(chain.nr_of_cells, 0);
      EXPECT_EQ(TimeOf(chain.playback_time), (Bytes4{0, 0, 0, 0xC0}));
      ASSERT_NE(chain.command_tbl, nullptr);
      EXPECT_EQ(CommandsOf(chain.command_tbl->pre_cmds, chain.command_tbl->nr_of_pre), std::vector<Bytes8>{jumps[j]});
      EXPECT_EQ(chain.command_tbl->nr_of_post, 0);
    }
    // The pages' chains keep their numbers and places.
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_EQ(chains.pgci_srp[1 + i].pgc_start_byte, 8 * (n + 3) + q + 330 * i + 8) << i;
    EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
  }
}

TEST_F(VmgInformationFile, TitleCountBeyondTheTitleSetsWrapsToTitle1) {
  // More titles than the three title sets appended below, which makes the chain longer than the
  // title table.
  project->titleCount = 5;
  for (int v = 0; v < 3; ++v) test::AppendPage(*project, TitleSet, v, KindRoot);
  test::BuiltDisc disc = BuildDisc(*project, DiscShape{}, temp.path());
  ASSERT_EQ(disc.vmgResult, 0);
  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  const pgc_t& next = *vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc;
  // Four pairs for titles 1 to 4 with the jump targets 2, 3, 1 and 1, then the closing jump to
  // title 1.
  EXPECT_EQ(CommandsOf(next.command_tbl->pre_cmds, next.command_tbl->nr_of_pre), NextTitleChain(5, 3));
  EXPECT_EQ(next.command_tbl->last_byte, 16 * 5 + 7);
  EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 3);
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

TEST_F(VmgInformationFile, BlindFirstPageJumpsAtOnce) {
  // On the first page this flag puts the jump of the page's first button in front of its usual
  // pre-commands.
  test::AppendPage(*project, TitleMenu, 0, 0).blind = 1;
  test::AppendPage(*project, TitleMenu, 0, 0).blind = 1;  // not the first page: ordinary
  test::BuiltDisc disc = BuildDisc(*project, DiscShape{}, temp.path());
  ASSERT_EQ(disc.vmgResult, 0);
  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  const pgcit_t& chains = *vmg->pgci_ut->lu[0].pgcit;
  ASSERT_EQ(chains.nr_of_pgci_srp, 3);
  // The blind page is still the title menu's entry, so a jump to the title menu lands on it and
  // moves on at once.
  EXPECT_EQ(chains.pgci_srp[1].entry_id, 0x82);
  std::vector<Bytes8> blind{{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}};  // page 0's first button
  for (const Bytes8& c : Block(0)) blind.push_back(c);
  const pgc_command_tbl_t& first = *chains.pgci_srp[1].pgc->command_tbl;
  EXPECT_EQ(CommandsOf(first.pre_cmds, first.nr_of_pre), blind);
  EXPECT_EQ(first.nr_of_post, 0);
  const pgc_command_tbl_t& second = *chains.pgci_srp[2].pgc->command_tbl;
  // The flag on the second page has no effect: it gets the same commands as a page without it.
  EXPECT_EQ(CommandsOf(second.pre_cmds, second.nr_of_pre), Block(0, {kSetGprm0To1}));
  // Without a First Play page, First Play leaves by FirstPlayJump.
  const pgc_command_tbl_t& fp = *vmg->first_play_pgc->command_tbl;
  EXPECT_EQ(CommandsOf(fp.pre_cmds, fp.nr_of_pre), std::vector<Bytes8>{kTitleMenuJump});
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

// 99 title sets and 60 title-menu pages: the information is larger than 50
// sectors and every table is still whole.
TEST_F(VmgInformationFile, NinetyNineTitleSetsAndManyTitleMenuPages) {
  for (int i = 0; i < 60; ++i) test::AppendPage(*project, TitleMenu, 0, 0);
  // A page in the set with index 98 is enough for 99 title sets; those before it have no menus.
  test::AppendPage(*project, TitleSet, 98, KindRoot);
  project->menuAspect[99] = Aspect16x9;
  DiscShape shape;
  shape.writeVobs = false;
  test::BuiltDisc disc = BuildDisc(*project, shape, temp.path());
  ASSERT_EQ(disc.vtsResults.size(), 99u);
  ASSERT_EQ(disc.vmgResult, 0);
  std::vector<uint8_t> ifo = ReadFile(disc.folder + "VIDEO_TS.IFO");
  // Adding 2047 before the division rounds up to whole sectors: 22,140 bytes need 11. Each page
  // counts 338 bytes, its 330-byte chain and an 8-byte pointer.
  const uint32_t pgciUt = (32 + 244 + 16 * 99 + 338 * 60 + 2047) / 2048;  // 11
  const uint32_t atrt = (8 + 780 * 99 + 2047) / 2048;                     // 38
  // MAT, title table, 11, 38, cell table and VOBU map: 53 sectors in all.
  const uint32_t s = 1 + 1 + pgciUt + atrt + 1 + 1;
  EXPECT_GT(s, 50u);
  ASSERT_EQ(ifo.size(), s * 2048);

  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  EXPECT_EQ(vmg->vmgi_mat->vmgi_last_sector, s - 1);
  EXPECT_EQ(vmg->vmgi_mat->vts_atrt, 2 + pgciUt);
  EXPECT_EQ(vmg->vmgi_mat->vmgm_vobu_admap, s - 1);
  ASSERT_EQ(vmg->vts_atrt->nr_of_vtss, 99);
  EXPECT_EQ(vmg->vts_atrt->last_byte, 780u * 99 + 7);
  EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 99);
  EXPECT_EQ(vmg->tt_srpt->title[98].title_set_nr, 99);
  EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 61);
  ASSERT_NE(vmg->menu_vobu_admap, nullptr);
  EXPECT_EQ(vmg->menu_vobu_admap->last_byte, 4u * 60 + 3);
  // One VOBU per still page, so the sixtieth page starts after 59 whole pages.
  EXPECT_EQ(vmg->menu_vobu_admap->vobu_start_sectors[59], 59 * shape.stillPageSectors);

  std::vector<uint8_t> last = ReadFile(disc.folder + "VTS_99_0.IFO");
  // The attribute table starts at sector 13. Its 8-byte header, 99 pointers and 98 records of 776
  // bytes come before the last record; going back 776 bytes gives title set 98.
  const std::size_t record = std::size_t{2 + pgciUt} * 2048 + 4 * 99 + 776 * 98 + 8;
  EXPECT_TRUE(std::equal(last.begin() + 0x100, last.begin() + 0x400, ifo.begin() + record + 8));
  EXPECT_EQ(GetBe16(ifo.data() + record + 8), 0x4E00u);        // VTS 99's menus are 16:9
  EXPECT_EQ(GetBe16(ifo.data() + record + 8 - 776), 0x4300u);  // VTS 98's are 4:3
  EXPECT_EQ(vmg->vts_atrt->vts[98].nr_of_vtsm_subp_streams, 1);

  // The next-title chain walks through 99 titles.
  const pgc_t& next = *vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc;
  EXPECT_EQ(CommandsOf(next.command_tbl->pre_cmds, next.command_tbl->nr_of_pre), NextTitleChain(99));
  ifo_handle_t* vts99 = dvd.Ifo(99);
  ASSERT_NE(vts99, nullptr);
  // The menu VOB starts in the sector right after the title set's information file.
  EXPECT_EQ(vts99->vtsi_mat->vtsm_vobs, disc.records[98].informationSectors);
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

TEST_F(VmgInformationFile, UnreadableTitleSetInformationWritesNothing) {
  test::AppendPage(*project, TitleSet, 1, KindRoot);
  test::BuiltDisc disc = BuildDisc(*project, DiscShape{}, temp.path());
  // The first build must succeed, because its layout and title-set data are passed again to the
  // writer once files have been removed.
  ASSERT_EQ(disc.vmgResult, 0);
  std::filesystem::remove(disc.folder + "VIDEO_TS.IFO");
  std::filesystem::remove(disc.folder + "VIDEO_TS.BUP");
  std::filesystem::remove(disc.folder + "VTS_02_0.IFO");
  std::string failed;
  EXPECT_EQ(WriteVmgInformation(*project, disc.menus, disc.vmgTitleSets, test::DriveCAt(temp.path()), failed),
            kVmgVtsInformationUnreadable);
  // Drive C: is the temporary folder here, so the failing file is reported by its DOS name.
  EXPECT_EQ(failed, "C:\\DISC\\VTS_02_0.IFO");
  // The attributes are read before either output is created, so a failure leaves no half-written
  // pair.
  EXPECT_FALSE(std::filesystem::exists(disc.folder + "VIDEO_TS.IFO"));
  EXPECT_FALSE(std::filesystem::exists(disc.folder + "VIDEO_TS.BUP"));

  // A file too short to hold the attributes cannot be read back either.
  std::filesystem::resize_file(disc.folder + "VTS_01_0.IFO", 0x200);
  // The attributes end at 0x400, past the 0x200 bytes left. Title set 2's file is still missing,
  // but set 1 is read first and is the one named.
  EXPECT_EQ(WriteVmgInformation(*project, disc.menus, disc.vmgTitleSets, test::DriveCAt(temp.path()), failed),
            kVmgVtsInformationUnreadable);
  EXPECT_EQ(failed, "C:\\DISC\\VTS_01_0.IFO");
}

TEST_F(VmgInformationFile, BackupThatCannotBeCreatedIsNamed) {
  test::BuiltDisc disc = BuildDisc(*project, DiscShape{}, temp.path());
  ASSERT_EQ(disc.vmgResult, 0);
  std::filesystem::remove(disc.folder + "VIDEO_TS.IFO");
  std::filesystem::remove(disc.folder + "VIDEO_TS.BUP");
  // A directory of the same name makes creating the backup fail while the information file can
  // still be written.
  std::filesystem::create_directory(disc.folder + "VIDEO_TS.BUP");
  std::string failed;
  EXPECT_EQ(WriteVmgInformation(*project, disc.menus, disc.vmgTitleSets, test::DriveCAt(temp.path()), failed),
            kVmgInformationNotCreated);
  EXPECT_EQ(failed, "C:\\DISC\\VIDEO_TS.BUP");
  EXPECT_TRUE(std::filesystem::exists(disc.folder + "VIDEO_TS.IFO"));  // written before, and it stays
}

TEST(FirstPlayPage, DisplayTimeOfSixtySecondsIsAValidTime) {
  auto project = test::NewDiscProject();
  test::AppendPage(*project, TitleMenu, 0, 0).firstPlay = static_cast<int32_t>(0x8000003Bu);  // index 59: 60 s
  MenuLayout menus = test::LayOutMenus(*project, DiscShape{});
  // Builds the bytes in memory without a disc folder, so the offsets below are counted by hand.
  std::vector<uint8_t> ifo = BuildVmgInformation(*project, menus, {{1, 1, 10}}, {VtsAttributes{}});
  const std::size_t unit = 2 * 2048 + 16;
  // Past the 8-byte header and two pointers comes the next-title chain, 244 + 16 bytes for one
  // title; the First Play page's chain follows at byte 4396, and its playing time 4 bytes in.
  const std::size_t chain = unit + 8 * 2 + (244 + 16) + 8;
  EXPECT_EQ(GetBe32(ifo.data() + chain + 4), 0x000100C0u);  // 0 h 1 min 0 s, not "60 seconds"
  // The VOBU map is the sixth sector, after MAT, title table, menu chains, attributes and cell
  // table. Two VOBUs per second give 120 for 60 s.
  EXPECT_EQ(GetBe32(ifo.data() + 5 * 2048), 4u * 120 + 3);  // 120 VOBU entries
}

}  // namespace
}  // namespace brambling
