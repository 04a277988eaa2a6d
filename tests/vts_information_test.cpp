/*
 * Checks how a title set's information file is computed, planned and written. The first tests call
 * the helpers alone: cell times, palettes, menu and title commands, and the sector plan of the
 * tables. The fixture's disc tests then build a disc into a temporary folder and compare
 * VTS_01_0.IFO with hand-worked sectors, offsets and times, partly as raw bytes and partly through
 * libdvdread. On that path a title layout goes through ComputeCellTimes, which fills the record
 * handed on to the writer. The last tests make writes and reads fail and check which file is
 * named.
 */
#include "disc/vts_information.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "disc/main_feature_settings.h"
#include "support/ifo_disc.h"
#include "support/ifo_dvdread.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::BuildDisc;
using test::CommandOf;
using test::DiscShape;
using test::DvdReadFolder;
using test::ReadFile;
using test::TimeOf;
using Bytes4 = std::array<uint8_t, 4>;
using Bytes8 = std::array<uint8_t, 8>;

// Copies the four BCD bytes (hours, minutes, seconds, frames) into an array that EXPECT_EQ can
// compare. The top two bits of the last byte are the frame rate flag and the rest is the frame
// count in BCD, so 0xD6 is 0xC0 plus 16 frames and 0xC0 is no frames.
Bytes4 Bcd(BcdTime t) { return {t.bytes[0], t.bytes[1], t.bytes[2], t.bytes[3]}; }

const Bytes8 kNop = {0x71, 0, 0, 0, 0, 0, 0, 0};
const Bytes8 kMenuPost = {0x71, 0, 0, 0, 0, 0x01, 0, 0};

// The count is asserted first because a mismatch then leaves this helper before the loop can index
// past the end of expected. The assertion ends only the helper: the calling test goes on with its
// next check.
void ExpectCommands(const vm_cmd_t* commands, int count, const std::vector<Bytes8>& expected, const char* what) {
  ASSERT_EQ(count, static_cast<int>(expected.size())) << what;
  for (int i = 0; i < count; ++i) EXPECT_EQ(CommandOf(commands[i]), expected[i]) << what << " command " << i;
}

// Copies a shared command block into the vector form ExpectCommands takes, so a test can also put
// commands in front of it.
std::vector<Bytes8> Block(int block) {
  const MenuPreCommandBlock& b = MenuPreCommandBlockOf(block);
  return {b.begin(), b.end()};
}

// --- Helpers -------------------------------------------------------------------

TEST(CellTimes, FramesRoundUpAndTheTitleCarries) {
  // The title time adds up the cells' rounded times, not their milliseconds. Two cells of 2 s 500
  // ms give 16 frames each, so the title has 4 s and 32 frames, which carry at 30 frames to 5 s 2
  // frames.
  struct Case {
    std::vector<int> milliseconds;  // every cell 0 h 0 min 2 s + these
    Bytes4 firstCell, title;
  } cases[] = {
      {{500}, {0x00, 0x00, 0x02, 0xD6}, {0x00, 0x00, 0x02, 0xD6}},       // (500 + 32) / 33 = 16 frames
      {{500, 500}, {0x00, 0x00, 0x02, 0xD6}, {0x00, 0x00, 0x05, 0xC2}},  // 32 frames = 1 s 2 frames
      {{0, 0, 0, 0}, {0x00, 0x00, 0x02, 0xC0}, {0x00, 0x00, 0x08, 0xC0}},
  };
  for (const Case& c : cases) {
    TitleLayout title;
    for (int ms : c.milliseconds) {
      TitleLayout::Cell cell;
      cell.seconds = 2;
      cell.milliseconds = ms;
      title.cells.push_back(cell);
    }
    TitleSetRecord record;
    ComputeCellTimes(title, record);
    ASSERT_EQ(record.cellTime.size(), c.milliseconds.size());
    EXPECT_EQ(Bcd(record.cellTime[0]), c.firstCell);
    EXPECT_EQ(Bcd(record.titleTime), c.title);
  }
}

// Both carries happen in one sum: 120 s become 2 minutes, and the resulting 92 minutes become 1
// hour 32. The digits are BCD, so 32 minutes is stored as 0x32.
TEST(CellTimes, MinutesAndHoursCarryIntoTheTitle) {
  TitleLayout title;
  for (int i = 0; i < 3; ++i) {
    TitleLayout::Cell cell;
    cell.minutes = 30;
    cell.seconds = 40;
    title.cells.push_back(cell);
  }
  TitleSetRecord record;
  ComputeCellTimes(title, record);
  EXPECT_EQ(Bcd(record.titleTime), (Bytes4{0x01, 0x32, 0x00, 0xC0}));  // 90 min 120 s = 1:32:00
}

TEST(Palette, TemplateAndConversion) {
  // A converted entry holds a zero byte, then Y, Cr and Cb. The template's grey of 16 has no
  // colour part, so both chroma bytes stay at the midpoint 0x80. Entries 1, 5, 9 and 13 are left
  // out of the loop, as a page puts its own colours there.
  std::array<PaletteEntry, 16> entries = ConvertPalette(PaletteTemplate());
  for (int i : {0, 2, 3, 4, 6, 15}) EXPECT_EQ(entries[i], (PaletteEntry{0x00, 0x10, 0x80, 0x80})) << i;

  RgbPalette rgb = PaletteTemplate();
  rgb[0] = {192, 192, 224};  // the default selected colour 0xC0C0E0
  // Chroma is limited to 255, since 256 would wrap to 0 in a byte and turn the strongest red or
  // blue into its opposite.
  rgb[1] = {255, 0, 0};      // Cr would be 256
  rgb[2] = {0, 0, 255};      // Cb would be 256
  rgb[3] = {0, 255, 0};
  entries = ConvertPalette(rgb);
  // Truncation matters here: -544 / 256 is -2.125, which gives 128 - 2 = 0x7E, while rounding down
  // would give 0x7D.
  EXPECT_EQ(entries[0], (PaletteEntry{0x00, 0xC4, 0x7E, 0x90}));  // Cr (-544 / 256) truncates to -2
  EXPECT_EQ(entries[1], (PaletteEntry{0x00, 77, 255, 86}));
  EXPECT_EQ(entries[2], (PaletteEntry{0x00, 29, 108, 255}));
  EXPECT_EQ(entries[3], (PaletteEntry{0x00, 149, 22, 44}));
}

TEST(Palette, PageColoursReplaceEntriesOneFiveNineThirteen) {
  // The page is zeroed first, so only the four colours set below differ from that. Colours are
  // 0xRRGGBB in the low 24 bits, and a different channel is checked for the later entries so that
  // a swapped channel or entry shows up.
  MenuPage page{};
  page.menuButtons.selectColour = 0x01102030;  // the HighlightMode bit is ignored
  page.menuButtons.activateColour = 0x405060;
  page.linkButtons.selectColour = 0x708090;
  page.linkButtons.activateColour = 0xA0B0C0;
  RgbPalette rgb = PagePalette(page);
  EXPECT_EQ(rgb[1].red, 0x10);
  EXPECT_EQ(rgb[1].green, 0x20);
  EXPECT_EQ(rgb[1].blue, 0x30);
  EXPECT_EQ(rgb[5].red, 0x40);
  EXPECT_EQ(rgb[9].green, 0x80);
  EXPECT_EQ(rgb[13].blue, 0xC0);
  // The neighbours of the replaced entries must keep the template's grey.
  EXPECT_EQ(rgb[0].red, 16);
  EXPECT_EQ(rgb[2].red, 16);
}

TEST(MenuPreCommands, CategoryChoosesTheBlock) {
  const std::pair<uint8_t, int> cases[] = {{0x82, 4}, {0x83, 5}, {0x84, 2}, {0x85, 1}, {0x86, 3},
                                           {0x87, 5}, {0x80, 0}, {0x00, 0}, {0xC0, 0}};
  // Addresses are compared, not contents, so the test proves that the very block of that number is
  // chosen even if two blocks held the same commands. Categories that are not among the listed
  // menu kinds, such as 0x80 and 0xC0, fall back to block 0.
  for (auto [category, block] : cases)
    EXPECT_EQ(&PreCommandsFor(category), &MenuPreCommandBlockOf(block)) << int(category);
  // Every block ends by setting the highlighted button from GPRM0 (or does nothing).
  for (int block = 1; block <= 5; ++block)
    EXPECT_EQ(MenuPreCommandBlockOf(block)[5], (Bytes8{0x46, 0, 0, 0, 0, 0, 0, 0})) << block;
  EXPECT_EQ(MenuPreCommandBlockOf(5)[3], (Bytes8{0x71, 0xD0, 0x00, 0x00, 0x00, 0x01, 0x00, 0x24}));
}

// The post-command table and the playback patterns' meaning are kept apart;
// they must say the same thing.
TEST(TitlePostCommands, AgreeWithThePlaybackPatterns) {
  // Translates a command back into its meaning by comparing all eight bytes, so one changed byte
  // counts as unknown. The return after the failure only satisfies the lambda's return type; the
  // test has failed by then.
  auto meaning = [](const NavCommand& c) {
    if (c == NavCommand{0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00}) return TitleEnd::NextTitle;
    if (c == NavCommand{0x30, 0x08, 0x00, 0x00, 0x01, 0x42, 0x00, 0x00}) return TitleEnd::TitleMenu;
    if (c == NavCommand{0x30, 0x08, 0x00, 0x00, 0x01, 0x83, 0x00, 0x00}) return TitleEnd::RootMenu;
    if (c == NavCommand{0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) return TitleEnd::EndPlayback;
    if (c == NavCommand{0x30, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}) return TitleEnd::SameTitle;
    ADD_FAILURE() << "unknown post command";
    return TitleEnd::EndPlayback;
  };
  // Goes through both columns of the table: what follows a title that is not the last, and what
  // follows the last one.
  for (int pattern = 0; pattern < kPlaybackPatternCount; ++pattern) {
    const PlaybackPattern* p = PlaybackPatternOf(pattern);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(meaning(TitlePostCommand(pattern, false)), p->notLast) << pattern;
    EXPECT_EQ(meaning(TitlePostCommand(pattern, true)), p->last) << pattern;
  }
  // Pattern numbers just outside the table, on either side, give an empty command.
  EXPECT_EQ(TitlePostCommand(8, true), NavCommand{});
  EXPECT_EQ(TitlePostCommand(-1, false), NavCommand{});
}

// A title's post command keeps the pattern's bytes when the disc has the
// menu they call; a missing title menu gives the title set's root menu, a
// missing root menu the title menu, then the title set's other menus by
// kind, and last the end of playback.
TEST(TitlePostCommands, CallOnlyMenusTheDiscHas) {
  const NavCommand next{0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00};
  const NavCommand titleMenu{0x30, 0x08, 0x00, 0x00, 0x01, 0x42, 0x00, 0x00};
  const NavCommand root{0x30, 0x08, 0x00, 0x00, 0x01, 0x83, 0x00, 0x00};
  const NavCommand chapter{0x30, 0x08, 0x00, 0x00, 0x01, 0x87, 0x00, 0x00};
  const NavCommand audio{0x30, 0x08, 0x00, 0x00, 0x01, 0x85, 0x00, 0x00};
  const NavCommand exit{0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const NavCommand repeat{0x30, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  // A title set's menus are a bit mask with one bit per menu kind, so a set with several menus is
  // the OR of its kinds.
  const uint8_t kRoot = 1 << KindRoot, kChapter = 1 << KindChapter, kAudio = 1 << KindAudio,
                kSubtitle = 1 << KindSubtitle, kAngle = 1 << KindAngle;
  struct Case {
    int pattern;
    bool last;
    int titleSet;
    bool titleMenuExists;
    uint8_t kinds;  // menus of titleSet
    NavCommand expected;
  } cases[] = {
      {4, false, 1, true, 0, titleMenu},
      {4, false, 1, false, kRoot | kChapter, root},
      {4, false, 1, false, kChapter | kAngle, chapter},
      {4, true, 1, false, 0, exit},
      {5, true, 2, false, kRoot, root},
      {5, true, 2, true, kChapter, titleMenu},
      {5, false, 2, false, kSubtitle | kAudio, audio},
      {0, false, 1, false, 0, next},  // the next-title chain is always there
      {0, true, 1, false, kRoot, root},
      {0, true, 1, true, 0, titleMenu},
      {1, true, 3, true, 0, titleMenu},
      {1, true, 3, false, kRoot, root},
      {2, true, 1, false, 0, exit},
      {3, true, 1, false, 0, next},
      {6, false, 1, true, kRoot, exit},
      {7, true, 1, false, 0, repeat},
  };
  // For title set 1 the decoy root menu goes to set 2, for 2 to set 3 and for 3 to set 1. A lookup
  // with the wrong index would find it and return the root call where, for example, the end of
  // playback is expected.
  for (const Case& c : cases) {
    DiscTargets disc;
    disc.titleSetCount = 3;
    disc.titleMenu = c.titleMenuExists;
    disc.menuKinds[static_cast<std::size_t>(c.titleSet)] = c.kinds;
    disc.menuKinds[static_cast<std::size_t>(c.titleSet % 3 + 1)] = kRoot;  // another title set's menu does not count
    EXPECT_EQ(TitlePostCommand(c.pattern, c.last, c.titleSet, disc), c.expected)
        << c.pattern << (c.last ? " last" : "") << " title set " << c.titleSet;
  }
  EXPECT_EQ(TitlePostCommand(8, true, 1, DiscTargets{}), NavCommand{});
}

TEST(TablePlan, SizesFollowTheCounts) {
  // The arguments are 5 cells, no menu pages, 3 time map entries and 18 VOBUs. The three menu
  // tables take no sectors without menu pages, which leaves six tables of one sector.
  VtsTableSectors plan = PlanVtsTables(5, 0, 3, 18);
  EXPECT_EQ(plan.size, (std::array<uint32_t, 9>{1, 1, 1, 0, 1, 0, 0, 1, 1}));
  EXPECT_EQ(plan.Total(), 6u);
  // An absent table starts at 0, which is also how the file's header marks it as missing. The VOBU
  // map is the last of the six sectors, so it starts at 5.
  EXPECT_EQ(plan.StartOf(VtsTableSectors::MenuPgciUt), 0u);
  EXPECT_EQ(plan.StartOf(VtsTableSectors::VobuMap), 5u);
  // 255 cells: the chain takes 268 + 256 + 28 x 255 bytes = 4 sectors.
  EXPECT_EQ(PlanVtsTables(255, 128, 100, 32768).size, (std::array<uint32_t, 9>{1, 1, 4, 22, 1, 1, 1, 2, 65}));
}

TEST(TablePlan, TablesLandAtTheirSectorsAndOneOutgrowingItsPlanFailsTheFile) {
  VtsTableSectors plan = PlanVtsTables(5, 0, 3, 18);
  // The plan fixes where a table goes before its bytes exist, so tables can be placed in any order
  // and sectors nobody fills stay zero. The chain table belongs at sector 2 and the VOBU map at
  // sector 5.
  PlannedInformationFile file(plan);
  file.Place(VtsTableSectors::Pgcit, std::vector<uint8_t>(kSectorSize, 0x5A));
  file.Place(VtsTableSectors::VobuMap, std::vector<uint8_t>(4, 0xA5));
  ASSERT_TRUE(file.fits());
  const std::vector<uint8_t> bytes = file.Take();
  ASSERT_EQ(bytes.size(), 6u * kSectorSize);
  EXPECT_EQ(bytes[2 * kSectorSize - 1], 0x00);  // PTT_SRPT, not written
  EXPECT_EQ(bytes[2 * kSectorSize], 0x5A);
  EXPECT_EQ(bytes[3 * kSectorSize - 1], 0x5A);
  EXPECT_EQ(bytes[5 * kSectorSize + 3], 0xA5);
  EXPECT_EQ(bytes[5 * kSectorSize + 4], 0x00);

  PlannedInformationFile over(plan);
  // The chain table has one sector in this plan, so a single extra byte would overwrite its
  // neighbour. The file then counts as not fitting and Take gives nothing, so a damaged file
  // cannot be written by mistake.
  over.Place(VtsTableSectors::Pgcit, std::vector<uint8_t>(kSectorSize + 1));  // one byte into the time maps
  EXPECT_FALSE(over.fits());
  EXPECT_TRUE(over.Take().empty());
}

// --- The file, read by libdvdread -------------------------------------------------

class VtsInformationFile : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the folder and the project start fresh and
  // tests can change them freely.
  test::TempFolder temp;
  std::unique_ptr<Project> project = test::NewDiscProject();
};

// No menu pages in the title set (the title menu has one); five cells, so
// the program map is padded to 6 bytes.
TEST_F(VtsInformationFile, TitleSetWithoutMenusAndAnOddCellCount) {
  test::AppendPage(*project, TitleMenu, 0, KindRoot);
  DiscShape shape;
  // 18 VOBUs in all. A VOBU lasts half a second and takes 5 sectors here, so the four full cells
  // are 2 s and 20 sectors long and the last is 1 s and 10 sectors.
  shape.cellVobus = {4, 4, 4, 4, 2};
  test::BuiltDisc disc = BuildDisc(*project, shape, temp.path());
  ASSERT_EQ(disc.vtsResults, std::vector<int>{0});
  ASSERT_EQ(disc.vmgResult, 0);
  const uint32_t s = disc.records[0].informationSectors;
  EXPECT_EQ(s, 6u);  // MAT, PTT_SRPT, PGCIT, TMAPT, C_ADT, VOBU_ADMAP
  // The length of the title's video in sectors, 18 x 5 = 90. Sector numbers in the cell and VOBU
  // tables count from the start of this video, not from the start of the file.
  const uint32_t end = 18 * shape.vobuSectors;

  std::vector<uint8_t> ifo = ReadFile(disc.folder + "VTS_01_0.IFO");
  ASSERT_EQ(ifo.size(), s * 2048);
  EXPECT_EQ(ReadFile(disc.folder + "VTS_01_0.BUP"), ifo);
  EXPECT_EQ(GetBe16(ifo.data() + 0x200), 0x4300u);  // title video: MPEG-2, 525/60, 4:3

  DvdReadFolder dvd(disc.folder);
  ASSERT_TRUE(dvd.opened());
  ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  const vtsi_mat_t& mat = *vts->vtsi_mat;
  EXPECT_EQ(std::string(mat.vts_identifier, 12), "DVDVIDEO-VTS");
  // The set is the information file, the title video and the backup: 6 + 90 + 6 sectors, so the
  // last one is 101.
  EXPECT_EQ(mat.vts_last_sector, end + 2 * s - 1);
  EXPECT_EQ(mat.vtsi_last_sector, s - 1);
  EXPECT_EQ(mat.specification_version, 0x11);
  EXPECT_EQ(mat.vtsi_last_byte, 0x7FFu);
  // Without menus there is no menu video, so its start is 0 and the title video follows the
  // information file directly.
  EXPECT_EQ(mat.vtsm_vobs, 0u);
  EXPECT_EQ(mat.vtstt_vobs, s);
  EXPECT_EQ(mat.vts_ptt_srpt, 1u);
  EXPECT_EQ(mat.vts_pgcit, 2u);
  EXPECT_EQ(mat.vtsm_pgci_ut, 0u);
  EXPECT_EQ(mat.vts_tmapt, 3u);
  EXPECT_EQ(mat.vtsm_c_adt, 0u);
  EXPECT_EQ(mat.vtsm_vobu_admap, 0u);
  EXPECT_EQ(mat.vts_c_adt, 4u);
  EXPECT_EQ(mat.vts_vobu_admap, 5u);
  EXPECT_EQ(mat.nr_of_vtsm_audio_streams, 0);
  EXPECT_EQ(mat.nr_of_vtsm_subp_streams, 0);
  EXPECT_EQ(mat.nr_of_vts_audio_streams, 1);
  EXPECT_EQ(mat.nr_of_vts_subp_streams, 0);
  EXPECT_EQ(vts->pgci_ut, nullptr);
  EXPECT_EQ(vts->menu_c_adt, nullptr);

  ASSERT_EQ(vts->vts_ptt_srpt->nr_of_srpts, 1);
  ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgcn, 1);
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgn, k + 1);
  }

  ASSERT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].entry_id, 0x81);
  const pgc_t& pgc = *vts->vts_pgcit->pgci_srp[0].pgc;
  EXPECT_EQ(pgc.nr_of_programs, 5);
  EXPECT_EQ(pgc.nr_of_cells, 5);
  EXPECT_EQ(TimeOf(pgc.playback_time), (Bytes4{0x00, 0x00, 0x09, 0xC0}));
  EXPECT_EQ(pgc.audio_control[0], 0x8000);
  EXPECT_EQ(pgc.palette[7], 0x00108080u);
  // The command table starts at 0xEC and takes an 8-byte header and one 8-byte command, so the
  // program map begins at 0xFC. Its five bytes are padded to six, which puts the cell table at
  // 0x102.
  EXPECT_EQ(pgc.program_map_offset, 0xFC);
  EXPECT_EQ(pgc.cell_playback_offset, 0x102);
  EXPECT_EQ(pgc.cell_position_offset, 0x102 + 24 * 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pgc.program_map[i], i + 1);
  ExpectCommands(pgc.command_tbl->pre_cmds, pgc.command_tbl->nr_of_pre, {}, "pre");
  // Pattern 0, the only (so the last) title set: back to the title menu.
  ExpectCommands(pgc.command_tbl->post_cmds, pgc.command_tbl->nr_of_post, {{0x30, 0x08, 0x00, 0x00, 0x01, 0x42, 0, 0}},
                 "post");

  // The chain table is at sector 2, and its 8-byte header and one 8-byte pointer come before the
  // chain.
  const std::size_t pgcStart = 2 * 2048 + 16;
  for (int i = 0; i < 5; ++i) {
    const cell_playback_t& cell = pgc.cell_playback[i];
    const uint32_t first = 20 * i;
    // The category is read from the raw bytes because libdvdread splits it into bit fields. The
    // first cell has the clock discontinuity bit 0x02, and the later ones have the seamless play
    // bit 0x08.
    EXPECT_EQ(ifo[pgcStart + 0x102 + 24 * i], i == 0 ? 0x02 : 0x08) << "cell category " << i;
    EXPECT_EQ(TimeOf(cell.playback_time), (Bytes4{0x00, 0x00, uint8_t(i == 4 ? 0x01 : 0x02), 0xC0})) << i;
    EXPECT_EQ(cell.first_sector, first);
    // The last VOBU of a cell starts 5 sectors before the cell's end: at 15 of 20 in a full cell
    // and at 5 of 10 in the last one.
    EXPECT_EQ(cell.last_vobu_start_sector, i == 4 ? first + 5 : first + 15);
    EXPECT_EQ(cell.last_sector, i == 4 ? first + 9 : first + 19);
    EXPECT_EQ(pgc.cell_position[i].vob_id_nr, 1);
    EXPECT_EQ(pgc.cell_position[i].cell_nr, i + 1);
  }

  const c_adt_t& cells = *vts->vts_c_adt;
  EXPECT_EQ(cells.nr_of_vobs, 5);  // the cell count, as the first two bytes hold it
  // The tables store the offset of their last byte, so it is one less than the size: 8 + 12 x 5 -
  // 1 = 67. The VOBU map below follows the same rule with a 4-byte header and 4 bytes per VOBU.
  EXPECT_EQ(cells.last_byte, 12u * 5 + 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells.cell_adr_table[i].vob_id, 1);
    EXPECT_EQ(cells.cell_adr_table[i].cell_id, i + 1);
    EXPECT_EQ(cells.cell_adr_table[i].start_sector, 20u * i);
    EXPECT_EQ(cells.cell_adr_table[i].last_sector, i == 4 ? end - 1 : 20u * i + 19);
  }

  ASSERT_EQ(vts->vts_tmapt->nr_of_tmaps, 1);
  const vts_tmap_t& map = vts->vts_tmapt->tmap[0];
  // The time unit is 3 s, so the 9 s title has three entries. Six VOBUs pass in 3 s, which is 30
  // sectors, and the next entry is at 60. The top bit is a flag and not part of the sector number.
  EXPECT_EQ(map.tmu, 3);
  ASSERT_EQ(map.nr_of_entries, 3);
  EXPECT_EQ(map.map_ent[0], 0u);
  EXPECT_EQ(map.map_ent[1], 0x80000000u | 30);
  EXPECT_EQ(map.map_ent[2], 0x80000000u | 60);

  EXPECT_EQ(vts->vts_vobu_admap->last_byte, 4u * 18 + 3);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(vts->vts_vobu_admap->vobu_start_sectors[i], 5u * i);

  // libdvdread must have had nothing to complain about. The text after << is evaluated only when
  // the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

// Title set 1: a root menu of two pages (both marked blind) and a chapter
// menu of three pages, menus in 16:9.
TEST_F(VtsInformationFile, RootAndThreePageChapterMenus) {
  project->menuAspect[1] = Aspect16x9;
  project->mainFeatureAspect = Aspect16x9;
  test::AppendPage(*project, TitleSet, 0, KindRoot).blind = 1;
  test::AppendPage(*project, TitleSet, 0, KindRoot).blind = 1;
  MenuPage& chapter = test::AppendPage(*project, TitleSet, 0, KindChapter);
  // The colours are set before the next page is appended, so the reference is not used after the
  // page list has grown.
  chapter.menuButtons.selectColour = 0x01FF0000;
  chapter.linkButtons.activateColour = 0x0000FF;
  test::AppendPage(*project, TitleSet, 0, KindChapter);
  test::AppendPage(*project, TitleSet, 0, KindChapter);
  DiscShape shape;
  test::BuiltDisc disc = BuildDisc(*project, shape, temp.path());
  ASSERT_EQ(disc.vtsResults, std::vector<int>{0});
  const uint32_t s = disc.records[0].informationSectors;
  const uint32_t m = 5 * shape.stillPageSectors;
  // Three cells, five menu pages, two time map entries and ten VOBUs. The menu pages add three
  // tables of one sector to the six of a set without menus.
  EXPECT_EQ(s, PlanVtsTables(3, 5, 2, 10).Total());
  EXPECT_EQ(s, 9u);

  std::vector<uint8_t> ifo = ReadFile(disc.folder + "VTS_01_0.IFO");
  EXPECT_EQ(ReadFile(disc.folder + "VTS_01_0.BUP"), ifo);
  EXPECT_EQ(GetBe16(ifo.data() + 0x100), 0x4E00u);  // menu video: 16:9, letterbox allowed
  EXPECT_EQ(GetBe16(ifo.data() + 0x200), 0x4E00u);

  DvdReadFolder dvd(disc.folder);
  ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  const vtsi_mat_t& mat = *vts->vtsi_mat;
  // The menu video now sits between the information file and the title video, so the title starts
  // m sectors later and the set's last sector moves by the same amount.
  EXPECT_EQ(mat.vtsm_vobs, s);
  EXPECT_EQ(mat.vtstt_vobs, s + m);
  EXPECT_EQ(mat.vts_last_sector, disc.title.cellEndMarker + 2 * s + m - 1);
  EXPECT_EQ(mat.vtsm_pgci_ut, 3u);
  EXPECT_EQ(mat.vts_tmapt, 4u);
  EXPECT_EQ(mat.vtsm_c_adt, 5u);
  EXPECT_EQ(mat.vtsm_vobu_admap, 6u);
  EXPECT_EQ(mat.vts_c_adt, 7u);
  EXPECT_EQ(mat.vts_vobu_admap, 8u);
  EXPECT_EQ(mat.nr_of_vtsm_subp_streams, 1);

  ASSERT_NE(vts->pgci_ut, nullptr);
  ASSERT_EQ(vts->pgci_ut->nr_of_lus, 1);
  const pgci_lu_t& unit = vts->pgci_ut->lu[0];
  EXPECT_EQ(unit.lang_code, 0x6A61);  // "ja"
  // One bit per kind of menu: 0x80 for the root menu and 0x08 for the chapter menu.
  EXPECT_EQ(unit.exists, 0x80 | 0x08);
  ASSERT_EQ(unit.pgcit->nr_of_pgci_srp, 5);

  // Only the first page of a menu carries the menu's kind in its category. The pages after it have
  // 0x80, so calling the menu enters at its first page.
  const uint8_t categories[5] = {0x83, 0x80, 0x87, 0x80, 0x80};
  const Bytes8 firstButton = {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};  // page 0's first menu button
  // A blind page gets the jump of its first menu button in front of the usual block, so it runs
  // before any of the block's commands.
  std::vector<Bytes8> blindPre = {firstButton};
  for (const Bytes8& c : Block(0)) blindPre.push_back(c);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const pgci_srp_t& pointer = unit.pgcit->pgci_srp[i];
    EXPECT_EQ(pointer.entry_id, categories[i]);
    // The chains follow an 8-byte header and five 8-byte pointers, and each is 330 bytes long: the
    // first at 48, the second at 378.
    EXPECT_EQ(pointer.pgc_start_byte, 8u * 5 + 330 * i + 8);
    const pgc_t& pgc = *pointer.pgc;
    EXPECT_EQ(pgc.nr_of_programs, 1);
    EXPECT_EQ(pgc.nr_of_cells, 1);
    EXPECT_EQ(TimeOf(pgc.playback_time), (Bytes4{0x00, 0x00, 0x00, 0xD2}));
    EXPECT_EQ(pgc.subp_control[0], 0x80000000u);
    EXPECT_EQ(pgc.command_tbl_offset, 0xEC);
    EXPECT_EQ(pgc.program_map_offset, 0x12C);
    EXPECT_EQ(pgc.cell_playback_offset, 0x12E);
    EXPECT_EQ(pgc.cell_position_offset, 0x146);
    const pgc_command_tbl_t& commands = *pgc.command_tbl;
    if (i == 0) {  // the first root page may be blind: it jumps at once
      ExpectCommands(commands.pre_cmds, commands.nr_of_pre, blindPre, "pre");
      EXPECT_EQ(commands.nr_of_post, 0);
    } else {  // a second root page may not
      ExpectCommands(commands.pre_cmds, commands.nr_of_pre, Block(i == 2 ? 5 : 0), "pre");
      ExpectCommands(commands.post_cmds, commands.nr_of_post, {kMenuPost}, "post");
    }
    // The table is 64 bytes in both cases, an 8-byte header and seven commands: either the jump
    // and six block commands, or six block commands and one post command. That is why the offsets
    // above are the same for blind and ordinary pages.
    EXPECT_EQ(commands.last_byte, 0x3F);
    const cell_playback_t& cell = pgc.cell_playback[0];
    // 0xFF holds the picture without a time limit, so a menu waits for the viewer although its
    // cell lasts only 12 frames.
    EXPECT_EQ(cell.still_time, 0xFF);
    EXPECT_EQ(TimeOf(cell.playback_time), (Bytes4{0x00, 0x00, 0x00, 0xD2}));
    EXPECT_EQ(cell.first_sector, 3u * i);
    EXPECT_EQ(cell.last_vobu_start_sector, 3u * i);
    EXPECT_EQ(cell.last_sector, 3u * i + 2);
    // A menu page is a VOB of its own with a single cell, whereas the title is one VOB whose cells
    // are numbered.
    EXPECT_EQ(pgc.cell_position[0].vob_id_nr, i + 1);
    EXPECT_EQ(pgc.cell_position[0].cell_nr, 1);
    std::array<PaletteEntry, 16> palette = ConvertPalette(PagePalette(project->pages[i]));
    for (int e = 0; e < 16; ++e) EXPECT_EQ(pgc.palette[e], GetBe32(palette[e].data())) << "palette " << e;
  }
  const pgc_t& chapterPgc = *unit.pgcit->pgci_srp[2].pgc;
  EXPECT_EQ(chapterPgc.palette[1], 0x004DFF56u);   // selected red
  EXPECT_EQ(chapterPgc.palette[13], 0x001D6CFFu);  // activated blue
  EXPECT_EQ(chapterPgc.palette[5], 0x00F08080u);   // 0xF0F0F0

  ASSERT_NE(vts->menu_c_adt, nullptr);
  EXPECT_EQ(vts->menu_c_adt->nr_of_vobs, 5);
  EXPECT_EQ(vts->menu_c_adt->last_byte, 12u * 5 + 7);
  ASSERT_NE(vts->menu_vobu_admap, nullptr);
  EXPECT_EQ(vts->menu_vobu_admap->last_byte, 4u * 5 + 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(vts->menu_c_adt->cell_adr_table[i].vob_id, i + 1);
    EXPECT_EQ(vts->menu_c_adt->cell_adr_table[i].cell_id, 1);
    EXPECT_EQ(vts->menu_c_adt->cell_adr_table[i].start_sector, 3u * i);
    EXPECT_EQ(vts->menu_c_adt->cell_adr_table[i].last_sector, 3u * i + 2);
    EXPECT_EQ(vts->menu_vobu_admap->vobu_start_sectors[i], 3u * i);
  }
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

// A title chain holds at most 99 programs and a title at most 99 chapters; a
// 60 s title changing its picture every 0.5 s has 120 cells. The cells after
// the 99th play on in chapter 99.
TEST_F(VtsInformationFile, AtMostNinetyNineChaptersPerTitle) {
  // The counts lie on both sides of the limit of 99, and 255 is the largest number a one-byte cell
  // count can hold.
  for (int cells : {98, 99, 100, 120, 255}) {
    SCOPED_TRACE(cells);
    // A folder per round keeps the files of the previous disc out of the next one.
    test::TempFolder folder;
    DiscShape shape;
    shape.cellVobus.assign(cells, 1);
    test::BuiltDisc disc = BuildDisc(*project, shape, folder.path());
    ASSERT_EQ(disc.vtsResults, std::vector<int>{0});
    ASSERT_EQ(disc.vmgResult, 0);
    const int chapters = std::min(cells, 99);

    DvdReadFolder dvd(disc.folder);
    ifo_handle_t* vmg = dvd.Ifo(0);
    ifo_handle_t* vts = dvd.Ifo(1);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vts, nullptr);
    // The chapter count is stored in the disc's title table and in the title set, and both must be
    // limited in the same way.
    EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, chapters);
    const ttu_t& ptts = vts->vts_ptt_srpt->title[0];
    ASSERT_EQ(ptts.nr_of_ptts, chapters);
    // An 8-byte header, one 4-byte offset and 4 bytes per chapter, less one: 99 chapters give 407.
    EXPECT_EQ(vts->vts_ptt_srpt->last_byte, 11u + 4 * chapters);
    EXPECT_EQ(ptts.ptt[chapters - 1].pgn, chapters);
    const pgc_t& pgc = *vts->vts_pgcit->pgci_srp[0].pgc;
    EXPECT_EQ(pgc.nr_of_programs, chapters);
    EXPECT_EQ(pgc.nr_of_cells, cells);
    // A program starts at the cell of its own number. With 120 cells, program 99 starts at cell 99
    // and also plays cells 100 to 120, because no later program begins.
    for (int k = 0; k < chapters; ++k) EXPECT_EQ(pgc.program_map[k], k + 1) << k;
    EXPECT_EQ(pgc.cell_position[cells - 1].cell_nr, cells);
    EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().size() << " messages, first: " << dvd.messages().front();
  }
}

TEST_F(VtsInformationFile, BlindRootPageWithoutMenuButtonsIsAnOrdinaryPage) {
  // A page needs both the blind mark and at least one menu button to get a jump. The test switches
  // one condition at a time on the same page, and without a command the page is treated as an
  // ordinary one.
  MenuPage& root = test::AppendPage(*project, TitleSet, 0, KindRoot);
  root.blind = 1;
  root.menuButtonCount = 0;
  EXPECT_EQ(BlindPageCommand(*project, 0), std::nullopt);
  root.menuButtonCount = 1;
  EXPECT_EQ(BlindPageCommand(*project, 0), (NavCommand{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
  root.blind = 0;
  EXPECT_EQ(BlindPageCommand(*project, 0), std::nullopt);
}

TEST_F(VtsInformationFile, FailuresNameTheFileThatCouldNotBeWritten) {
  DiscShape shape;
  TitleLayout title = test::LayOutTitle(shape);
  MenuLayout menus = test::LayOutMenus(*project, shape);
  TitleSetRecord record;
  // The cell times have to be in the record before it is passed to the writer.
  ComputeCellTimes(title, record);
  std::string failed;

  // The output folder does not exist.
  EXPECT_EQ(WriteVtsInformation(*project, menus, title, record, 0, 1, test::DriveCAt(temp.path()), failed), 1);
  EXPECT_EQ(failed, "C:\\DISC\\VTS_01_0.IFO");

  // The backup's name is taken by a folder: the IFO is written and stays.
  std::filesystem::create_directories(temp.path() + "/DISC/VTS_01_0.BUP");
  // Cleared so that the name checked next can only come from this call. Creating the folder for
  // the backup's name also created DISC, which is why the information file can now be written.
  failed.clear();
  EXPECT_EQ(WriteVtsInformation(*project, menus, title, record, 0, 1, test::DriveCAt(temp.path()), failed), 1);
  EXPECT_EQ(failed, "C:\\DISC\\VTS_01_0.BUP");
  EXPECT_EQ(ReadFile(temp.path() + "/DISC/VTS_01_0.IFO").size(), std::size_t{record.informationSectors} * 2048);

  // A drive that is not mapped.
  std::strcpy(project->workOutputFolder, "Q:\\DISC\\");
  EXPECT_EQ(WriteVtsInformation(*project, menus, title, record, 0, 1, test::DriveCAt(temp.path()), failed), 1);
  EXPECT_EQ(failed, "Q:\\DISC\\VTS_01_0.IFO");
}

// A full disk refuses the bytes: the write is a failure of that file, and a
// range the file does not hold in full is not read back.
TEST(InformationFiles, ShortWritesAndReadsFail) {
  const std::vector<uint8_t> bytes(3 * kSectorSize, 0x5A);
  test::TempFolder temp;
  const std::string ifo = temp.path() + "/A.IFO";
  // Only the information file's name leads to a real file. The others lead to /dev/full, a Linux
  // device that opens normally but refuses written bytes with a "no space" error, so the backup
  // fails after the first file has succeeded.
  DosToHost toHost = [&](std::string_view dos) -> std::optional<std::string> {
    return dos == "C:\\A.IFO" ? ifo : std::string("/dev/full");
  };
  std::string failed;
  EXPECT_FALSE(WriteInformationPair(bytes, "C:\\A.IFO", "C:\\A.BUP", toHost, failed));
  EXPECT_EQ(failed, "C:\\A.BUP");

  // Reads the file left by the failed pair: 768 bytes from 0x100 end at 1024, well inside its 6144
  // bytes.
  std::optional<std::vector<uint8_t>> range = ReadInformationRange("C:\\A.IFO", 0x100, 768, toHost);
  ASSERT_TRUE(range);
  EXPECT_EQ(*range, std::vector<uint8_t>(768, 0x5A));
  // Ten bytes are left from this offset, so asking for eleven goes one past the end and gives
  // nothing rather than a short range. A negative offset and a missing file give nothing as well.
  EXPECT_FALSE(ReadInformationRange("C:\\A.IFO", bytes.size() - 10, 11, toHost));
  EXPECT_FALSE(ReadInformationRange("C:\\A.IFO", -1, 1, toHost));
  EXPECT_FALSE(ReadInformationRange("C:\\NONE.IFO", 0, 1, [&](std::string_view) { return temp.path() + "/NONE"; }));
}

}  // namespace
}  // namespace brambling
