/*
 * Checks the information files of a finished DVD, and the value functions behind them, without
 * multiplexing video. LayOutFinishedTitle makes up the record that a title multiplexer would
 * leave, WriteDisc hands it to WriteFinishedInformation with a menu layout, and the written files
 * are read back, mainly through libdvdread. Expected sectors and times therefore follow from the
 * made-up shape by plain arithmetic. The fixture shares one project, temporary folder and reader
 * per test: menu pages are appended first, then menus are laid out, the disc written and ReadBack
 * called. The last tests check that failures name the file concerned and, for an unusable title,
 * leave the folder empty.
 */
#include "disc/finished_information.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "disc/build_messages.h"
#include "disc/vts_information.h"
#include "mux/finished_menu_vob.h"
#include "support/ifo_disc.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::AppendPage;
using test::CommandOf;
using test::DiscShape;
using test::DvdReadFolder;
using test::LayOutMenus;
using test::NewDiscProject;
using test::TempFolder;
using test::TimeOf;
using Bytes4 = std::array<uint8_t, 4>;
using Bytes8 = std::array<uint8_t, 8>;

constexpr int64_t kGopTicks = 15 * 3003;  // a VOBU of fifteen pictures, 0.5005 s
// Not zero, so that a table which forgets to subtract the title's first PTS from its times gives
// wrong results in the tests below.
constexpr int64_t kFirstPts = 6006;

film::AudioStreamInfo Audio(film::AudioCoding coding, int channels, const char* language) {
  film::AudioStreamInfo audio;
  audio.coding = coding;
  audio.channels = channels;
  // Six channels stand for 5.1, the one layout here with a low-frequency channel. The sample rate
  // stays at the struct's default; the one test that needs another rate sets it itself.
  audio.lfe = channels == 6;
  audio.bitRate = channels == 6 ? 448000 : 192000;
  audio.language = language;
  return audio;
}

// The defaults give 9 VOBUs in 90 sectors: 135 pictures or 405405 ticks, 4.5045 s. Many expected
// numbers below rest on them, so a changed default means new numbers there.
struct TitleShape {
  // Each count must be at least 1, because a cell's last sector is taken as the sector before the
  // next free one.
  std::vector<int> cellVobus = {3, 4, 2};  // VOBUs per chapter
  // When not empty it needs an entry for each chapter, since it is indexed by the chapter's
  // number.
  std::vector<int> cellVob = {};           // vob_id per cell; all 1 when empty
  // Must lie between 1 and kMaxVobFileSectors, or no whole VOBU fits a file and the split into VOB
  // files cannot advance.
  uint32_t vobuSectors = 10;
  film::DisplayAspect aspect = film::DisplayAspect::Wide16x9;
  std::vector<film::AudioStreamInfo> audio = {Audio(film::AudioCoding::Ac3, 2, "en"),
                                              Audio(film::AudioCoding::Ac3, 6, "ja")};
};

// As the title multiplexer records it: VOBUs of equal size and length, a
// cell per chapter, VOB files split at VOBU boundaries below 1 GiB.
FinishedTitleLayout LayOutFinishedTitle(const TitleShape& shape) {
  FinishedTitleLayout title;
  uint32_t sector = 0;
  int64_t pts = kFirstPts;
  // No cell uses vob_id 0, so the first cell counts as the start of a new VOB.
  int cellInVob = 0, vob = 0;
  for (std::size_t c = 0; c < shape.cellVobus.size(); ++c) {
    FinishedCell cell;
    cell.vobId = shape.cellVob.empty() ? 1 : shape.cellVob[c];
    // Cell numbers restart at 1 whenever the vob_id differs from the previous cell's: vob_ids 1,
    // 1, 2 give cell ids 1, 2, 1. Cells of one VOB must therefore be neighbours in the shape.
    cellInVob = cell.vobId == vob ? cellInVob + 1 : 1;
    vob = cell.vobId;
    cell.cellId = cellInVob;
    cell.firstSector = sector;
    cell.startPts = pts;
    for (int m = 0; m < shape.cellVobus[c]; ++m) {
      FinishedVobu vobu;
      vobu.firstSector = sector;
      // Last sectors are inclusive, here and in the cells: a VOBU of 10 sectors from sector 30
      // ends at 39.
      vobu.lastSector = sector + shape.vobuSectors - 1;
      vobu.startPts = pts;
      // Equal to the next VOBU's start, so the title's times have no gaps, across a change of VOB
      // as well.
      vobu.endPts = pts + kGopTicks;
      // The cell's index from 0 in title.cells, not its cellId, which counts from 1 within the
      // VOB.
      vobu.cell = static_cast<int>(c);
      title.vobus.push_back(vobu);
      // Overwritten on each pass, so it is left at the start of the cell's last VOBU.
      cell.lastVobuStartSector = sector;
      sector += shape.vobuSectors;
      pts += kGopTicks;
    }
    cell.lastSector = sector - 1;
    cell.endPts = pts;
    title.cells.push_back(cell);
  }
  // Rounded down to whole VOBUs, so that none straddles two files. With 100 sectors per VOBU a
  // file takes 5242 of them, 524200 sectors.
  const uint32_t perFile = kMaxVobFileSectors / shape.vobuSectors * shape.vobuSectors;
  for (uint32_t left = sector; left > 0; left -= std::min(left, perFile))
    title.vobFileSectors.push_back(std::min(left, perFile));
  title.firstPts = kFirstPts;
  title.durationTicks = pts - kFirstPts;
  title.streams.video.aspect = shape.aspect;
  title.streams.audio = shape.audio;
  // The frames count is advanced with the old c before c moves on, so it holds the pictures before
  // chapter c. Shape 3, 4, 2 gives 45 and 105; the first chapter's start at 0 is not recorded.
  for (std::size_t c = 0, frames = 0; c < shape.cellVobus.size(); frames += 15 * shape.cellVobus[c], ++c)
    if (c > 0) title.streams.chapterFrames.push_back(static_cast<int64_t>(frames));
  title.streams.durationTicks = title.durationTicks;
  return title;
}

// Title time t (ticks from the first picture) lies in VOBU t / kGopTicks.
uint32_t SectorAtTime(const FinishedTitleLayout& title, int64_t t) {
  return title.vobus[static_cast<std::size_t>(t / kGopTicks)].firstSector;
}

// What one call of the writer gives back: its result code, the file it names on failure and the
// reason in words.
struct FinishedDisc {
  int result = -1;
  std::string failedName;
  std::string problem;
};

// The folder is made here because the writer does not make it: given a missing folder, it fails
// with kFinishedVtsNotCreated. The folder's name must end in a slash, as file names are appended
// to it directly.
FinishedDisc WriteDisc(const Project& project, const MenuLayout& menus, const std::vector<FinishedTitleLayout>& titles,
                       const std::string& folder, const FinishedDiscSettings& settings = {}) {
  std::filesystem::create_directories(folder);
  FinishedDisc disc;
  disc.result = WriteFinishedInformation(project, menus, titles, settings, folder, disc.failedName, &disc.problem);
  return disc;
}

// As a std::array the four bytes can be compared with EXPECT_EQ and are printed when they differ.
Bytes4 Bcd(BcdTime t) { return {t.bytes[0], t.bytes[1], t.bytes[2], t.bytes[3]}; }

// --- Values ------------------------------------------------------------------------

TEST(FinishedPlaybackTime, ClockSecondsThenFramesOfTheSecondBegun) {
  // Seconds are those of the 90 kHz clock, and only the remainder is counted in pictures of 3003
  // ticks. So 300 pictures, 900900 ticks, are 10 s with 900 ticks over, which is less than a
  // picture: frame 0.
  struct Case {
    int64_t ticks;
    // Hours, minutes, seconds and frames, each in BCD. The top two bits of the last byte are the
    // frame-rate code, set for 30 per second, so 15 frames read 0x15 | 0xC0 = 0xD5.
    Bytes4 time;
  } cases[] = {
      {0, {0x00, 0x00, 0x00, 0xC0}},
      {kGopTicks, {0x00, 0x00, 0x00, 0xD5}},   // 15 frames
      {90000, {0x00, 0x00, 0x01, 0xC0}},       // one second of the clock
      {300 * 3003, {0x00, 0x00, 0x10, 0xC0}},  // 300 frames: 10.01 s
      {89999, {0x00, 0x00, 0x00, 0xE9}},       // 29 frames, never 30
      {(3600 + 61) * 90000 + 2 * 3003, {0x01, 0x01, 0x01, 0xC2}},
      {int64_t{100} * 3600 * 90000, {0x99, 0x59, 0x59, 0xE9}},  // held at the largest time
      {-5, {0x00, 0x00, 0x00, 0xC0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Bcd(PlaybackTimeOf(c.ticks)), c.time) << c.ticks;
}

TEST(FinishedTimeMap, UnitGrowsSoThatAtMost2048EntriesCoverTheTitle) {
  // Entries stand at 1, 2, 3... units, strictly before the end, and the unit is the smallest whole
  // number of seconds that needs no more than 2048 of them. For 70 minutes, 2 s would need 2099
  // entries; 3 s needs 1399, as the 1400th would fall on the end itself.
  struct Case {
    int64_t durationTicks;
    int unit;
    std::size_t entries;
  } cases[] = {
      {kGopTicks, 1, 0},  // shorter than a unit: no entry
      {90000, 1, 0},      // time 1 s is the end: no VOBU holds it
      {90001, 1, 1},
      {2048 * 90000 + 1, 1, 2048},
      {2049 * 90000 + 1, 2, 1024},
      {int64_t{70} * 60 * 90000, 3, 1399},   // 70 minutes
      {int64_t{4} * 3600 * 90000, 8, 1799},  // four hours
  };
  for (const Case& c : cases) {
    FinishedTitleLayout title;
    title.firstPts = 0;
    title.durationTicks = c.durationTicks;
    // The count of entries depends on the duration and not on how densely the VOBUs lie, so a few
    // long ones spare work for the four-hour case. The last may reach past the end, which leaves
    // no entry time without a VOBU.
    for (int64_t pts = 0; pts < c.durationTicks; pts += kGopTicks * 40) {  // a VOBU every 20 s is enough here
      FinishedVobu vobu;
      // Only has to rise from VOBU to VOBU; the sectors are not checked here.
      vobu.firstSector = static_cast<uint32_t>(pts / kGopTicks);
      vobu.startPts = pts;
      vobu.endPts = pts + kGopTicks * 40;
      title.vobus.push_back(vobu);
    }
    title.cells.push_back(FinishedCell{});
    FinishedTimeMap map = FinishedTimeMapOf(title);
    EXPECT_EQ(map.unitSeconds, c.unit) << c.durationTicks;
    EXPECT_EQ(map.entries.size(), c.entries) << c.durationTicks;
  }
}

TEST(FinishedAttributes, VideoByAspectAudioByStream) {
  // From the top, two bits each: MPEG version, television system, aspect and permitted display
  // modes. 0x43 is 01 00 00 11, and 0x4E is 01 00 11 10: 16:9 with letterbox only.
  EXPECT_EQ(FinishedVideoAttributes(film::DisplayAspect::Standard4x3), (std::array<uint8_t, 2>{0x43, 0x00}));
  EXPECT_EQ(FinishedVideoAttributes(film::DisplayAspect::Wide16x9), (std::array<uint8_t, 2>{0x4E, 0x00}));
  struct Case {
    film::AudioStreamInfo audio;
    // The first byte has the coding in its top three bits and 0x04 when a language follows. The
    // second has quantization, then the sample rate (0x10 for 96 kHz) and in its low bits the
    // channels less one, so six channels end in 5. The language's two letters come next.
    Bytes8 attributes;
  } cases[] = {
      {Audio(film::AudioCoding::Ac3, 2, "en"), {0x04, 0xC1, 'e', 'n', 0, 0, 0, 0}},
      {Audio(film::AudioCoding::Ac3, 6, ""), {0x00, 0xC5, 0, 0, 0, 0, 0, 0}},
      {Audio(film::AudioCoding::Ac3, 1, "ja"), {0x04, 0xC0, 'j', 'a', 0, 0, 0, 0}},
      {Audio(film::AudioCoding::Lpcm, 2, ""), {0x80, 0x01, 0, 0, 0, 0, 0, 0}},
      {Audio(film::AudioCoding::Ac3, 2, "und"), {0x00, 0xC1, 0, 0, 0, 0, 0, 0}},  // no two-letter code: none
      {[] {
         // Audio has no parameter for the sample rate, so this entry builds its stream in place.
         film::AudioStreamInfo lpcm = Audio(film::AudioCoding::Lpcm, 2, "fr");
         lpcm.sampleRate = 96000;
         return lpcm;
       }(),
       {0x84, 0x11, 'f', 'r', 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FinishedAudioAttributes(c.audio), c.attributes) << c.audio.language;
}

TEST(FinishedPalette, StudioRangeKeepsEveryEntryInsideTheVideoLevels) {
  RgbPalette rgb;
  // Gives all sixteen entries a known value before the colours under test replace four of them.
  rgb.fill(RgbTriple{0, 0, 0});
  rgb[1] = {255, 255, 255};
  rgb[2] = {255, 0, 0};
  rgb[3] = {0, 0, 255};
  rgb[4] = {0, 255, 0};
  const std::array<PaletteEntry, 16> entries = ConvertPaletteStudioRange(rgb);
  // Entries are ordered 0, Y, Cr, Cb. Greys have both colour differences at the neutral 128, and
  // black sits at luma 16, not 0.
  EXPECT_EQ(entries[0], (PaletteEntry{0, 16, 128, 128}));   // black
  EXPECT_EQ(entries[1], (PaletteEntry{0, 235, 128, 128}));  // white
  EXPECT_EQ(entries[2], (PaletteEntry{0, 82, 240, 92}));    // red: Cr at its top
  EXPECT_EQ(entries[3], (PaletteEntry{0, 41, 111, 240}));   // blue: Cb at its top
  EXPECT_EQ(entries[4], (PaletteEntry{0, 144, 35, 55}));
  // Each entry is the full-range one mapped as the menus' samples are.
  const std::array<PaletteEntry, 16> full = ConvertPalette(rgb);
  // Converting directly and converting the full-range palette afterwards must agree in each entry;
  // otherwise the highlight colours and the picture of one menu would be scaled differently.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entries[i], StudioRangePaletteEntry(full[i])) << i;
  // Beside the page's four colours the finished palette is black.
  MenuPage page{};
  // The page is value-initialised, so this is its one colour that is not black. It must come out
  // as entry 1.
  page.menuButtons.selectColour = 0xFF0000;
  const RgbPalette onBlack = PagePaletteOnBlack(page);
  EXPECT_EQ(onBlack[1].red, 255);
  for (int i : {0, 2, 4, 15}) EXPECT_EQ(onBlack[i].red + onBlack[i].green + onBlack[i].blue, 0) << i;
}

// --- The title set through libdvdread ----------------------------------------------

class FinishedDiscTest : public ::testing::Test {
 protected:
  // A new project for each test, so pages appended in one do not show up in another.
  void SetUp() override { project_ = NewDiscProject(); }
  // Ends in a slash, as both the writer and the expected file names need.
  std::string Folder() const { return temp_.slash() + "VIDEO_TS/"; }
  // The written disc read back by libdvdread: the video manager's and the
  // first title set's information files open, and it says nothing.
  void ReadBack() {
    dvd_ = std::make_unique<DvdReadFolder>(Folder());
    // A failed ASSERT leaves only this function, not the test. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that they do not go on to use null handles.
    ASSERT_TRUE(dvd_->opened());
    // Number 0 opens the video manager's file, number n that of title set n.
    vmg_ = dvd_->Ifo(0);
    vts_ = dvd_->Ifo(1);
    ASSERT_NE(vmg_, nullptr);
    ASSERT_NE(vts_, nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dvd_->messages().empty()) << dvd_->messages().front();
  }
  std::unique_ptr<Project> project_;
  TempFolder temp_;
  // Kept as a member because vmg_ and vts_ come from it and are used after ReadBack returns. Being
  // declared after temp_, it is destroyed before the folder it reads.
  std::unique_ptr<DvdReadFolder> dvd_;
  ifo_handle_t* vmg_ = nullptr;
  ifo_handle_t* vts_ = nullptr;
};

// The default shape read back field by field. No menu page is appended, so the title's VOBs follow
// the information file at once.
TEST_F(FinishedDiscTest, TitleTablesHoldTheChaptersCellsTimesAndStreamsAsBuilt) {
  const FinishedTitleLayout title = LayOutFinishedTitle(TitleShape{});
  const MenuLayout menus = LayOutMenus(*project_, DiscShape{});
  ASSERT_EQ(WriteDisc(*project_, menus, {title}, Folder()).result, kFinishedInformationWritten);

  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vts = vts_;

  const vtsi_mat_t* mat = vts->vtsi_mat;
  EXPECT_EQ(mat->vts_video_attr.mpeg_version, 1);
  EXPECT_EQ(mat->vts_video_attr.video_format, 0);  // NTSC
  EXPECT_EQ(mat->vts_video_attr.display_aspect_ratio, 3);
  EXPECT_EQ(mat->vts_video_attr.permitted_df, 2);  // letterbox only
  EXPECT_EQ(mat->vts_video_attr.picture_size, 0);  // 720 x 480
  ASSERT_EQ(mat->nr_of_vts_audio_streams, 2);
  const char* languages[] = {"en", "ja"};
  const int channels[] = {2, 6};
  for (int a = 0; a < 2; ++a) {
    const audio_attr_t& attr = mat->vts_audio_attr[a];
    EXPECT_EQ(attr.audio_format, 0) << a;  // AC-3
    EXPECT_EQ(attr.sample_frequency, 0) << a;
    // The field stores the channel count less one.
    EXPECT_EQ(attr.channels + 1, channels[a]) << a;
    EXPECT_EQ(attr.lang_type, 1) << a;
    // The two letters are packed with the first in the high byte.
    EXPECT_EQ(attr.lang_code, (languages[a][0] << 8) | languages[a][1]) << a;
  }
  EXPECT_EQ(mat->nr_of_vts_subp_streams, 0);
  EXPECT_EQ(mat->nr_of_vtsm_audio_streams, 0);
  // The length of the information file in sectors, as its last sector is counted from 0.
  const uint32_t s = mat->vtsi_last_sector + 1;
  EXPECT_EQ(mat->vtstt_vobs, s);  // no menus
  EXPECT_EQ(mat->vtsm_vobs, 0u);
  // The title set is the information file, 90 sectors of title and a backup as long as the
  // information file, hence 2 * s.
  EXPECT_EQ(mat->vts_last_sector, 2 * s + 90 - 1);

  ASSERT_NE(vts->vts_ptt_srpt, nullptr);
  ASSERT_EQ(vts->vts_ptt_srpt->nr_of_srpts, 1);
  ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 3);
  for (int k = 0; k < 3; ++k) {
    // All chapters lie in one program chain, and chapter k is its program k, both counted from 1.
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgcn, 1);
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[k].pgn, k + 1);
  }

  ASSERT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
  // The high bit marks an entry chain; the low bits give the title number, 1.
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].entry_id, 0x81);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_EQ(pgc->nr_of_programs, 3);
  ASSERT_EQ(pgc->nr_of_cells, 3);
  EXPECT_EQ(TimeOf(pgc->playback_time), (Bytes4{0x00, 0x00, 0x04, 0xD5}));  // 135 frames: 4.5045 s
  // The high bit enables the stream and the low bits of the upper byte number it, so the second
  // stream reads 0x8100. The loop after these two checks that unused streams are off.
  EXPECT_EQ(pgc->audio_control[0], 0x8000);
  EXPECT_EQ(pgc->audio_control[1], 0x8100);
  for (int a = 2; a < 8; ++a) EXPECT_EQ(pgc->audio_control[a], 0) << a;
  for (int sp = 0; sp < 32; ++sp) EXPECT_EQ(pgc->subp_control[sp], 0u) << sp;
  // Each cell's own length: 3 VOBUs are 135135 ticks, 1 s and 15 frames; 4 are 180180, 2 s with
  // 180 ticks over; 2 are 90090, 1 s with 90 over. The leftovers are below a frame and vanish, so
  // the cells add up to the chain's 4 s and 15 frames.
  const Bytes4 cellTimes[] = {{0x00, 0x00, 0x01, 0xD5}, {0x00, 0x00, 0x02, 0x00 | 0xC0}, {0x00, 0x00, 0x01, 0xC0}};
  // Running sums of the counts in the next array; times 10 they give the cells' first sectors.
  const int firstVobu[] = {0, 3, 7};
  const int vobus[] = {3, 4, 2};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(pgc->program_map[c], c + 1);
    const cell_playback_t& cell = pgc->cell_playback[c];
    EXPECT_EQ(cell.first_sector, 10u * firstVobu[c]) << c;
    EXPECT_EQ(cell.last_vobu_start_sector, 10u * (firstVobu[c] + vobus[c] - 1)) << c;
    EXPECT_EQ(cell.last_sector, 10u * (firstVobu[c] + vobus[c]) - 1) << c;
    EXPECT_EQ(cell.block_type, 0) << c;  // single angle
    // The first cell has nothing before it to join, and it is where the clock starts. The later
    // cells go on in the same VOB, so they join without a break and keep the clock.
    EXPECT_EQ(cell.seamless_play, c > 0 ? 1u : 0u) << c;
    EXPECT_EQ(cell.stc_discontinuity, c == 0 ? 1u : 0u) << c;
    EXPECT_EQ(TimeOf(cell.playback_time), cellTimes[c]) << c;
    EXPECT_EQ(pgc->cell_position[c].vob_id_nr, 1) << c;
    EXPECT_EQ(pgc->cell_position[c].cell_nr, c + 1) << c;
  }
  ASSERT_NE(pgc->command_tbl, nullptr);
  EXPECT_EQ(pgc->command_tbl->nr_of_pre, 0);
  ASSERT_EQ(pgc->command_tbl->nr_of_post, 1);
  // One title set, the last: pattern 0 returns to the title menu, or with no
  // title menu on the disc the nearest the disc has.
  const NavCommand post = TitlePostCommand(project_->playbackPattern, true, 1, DiscTargetsOf(*project_));
  EXPECT_EQ(CommandOf(pgc->command_tbl->post_cmds[0]), post);

  ASSERT_NE(vts->vts_c_adt, nullptr);
  EXPECT_EQ(vts->vts_c_adt->nr_of_vobs, 1);
  // The address table must give the same sector ranges as the playback entries above, both counted
  // from the start of the title's VOBs.
  for (int c = 0; c < 3; ++c) {
    const cell_adr_t& address = vts->vts_c_adt->cell_adr_table[c];
    EXPECT_EQ(address.vob_id, 1);
    EXPECT_EQ(address.cell_id, c + 1);
    EXPECT_EQ(address.start_sector, 10u * firstVobu[c]);
    EXPECT_EQ(address.last_sector, 10u * (firstVobu[c] + vobus[c]) - 1);
  }
  ASSERT_NE(vts->vts_vobu_admap, nullptr);
  // last_byte is the offset of the table's last byte, so one more is its size. Less the 4-byte
  // header, at 4 bytes an entry, that leaves one entry per VOBU.
  ASSERT_EQ((vts->vts_vobu_admap->last_byte + 1 - 4) / 4, 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(vts->vts_vobu_admap->vobu_start_sectors[i], 10u * i) << i;

  ASSERT_NE(vts->vts_tmapt, nullptr);
  ASSERT_EQ(vts->vts_tmapt->nr_of_tmaps, 1);
  const vts_tmap_t& map = vts->vts_tmapt->tmap[0];
  EXPECT_EQ(map.tmu, 1);
  ASSERT_EQ(map.nr_of_entries, 4);  // 1, 2, 3 and 4 s of 4.5045
  // Entry i stands for second i + 1. Second 2 is 180000 / 45045 = 3 whole VOBUs in, so its entry
  // is VOBU 3 at sector 30.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(map.map_ent[i], SectorAtTime(title, (i + 1) * 90000)) << i;
}

TEST_F(FinishedDiscTest, SeventyMinutesGrowTheTimeMapUnitAndSpanTwoVobFiles) {
  TitleShape shape;
  shape.cellVobus = {2800, 2800, 2800};  // 8,400 VOBUs of 0.5005 s: 70 min 4 s
  shape.vobuSectors = 100;
  shape.aspect = film::DisplayAspect::Standard4x3;
  shape.audio = {Audio(film::AudioCoding::Ac3, 2, "")};
  const FinishedTitleLayout title = LayOutFinishedTitle(shape);
  // The first file stops at the last VOBU boundary that fits; the remaining 3158 VOBUs go into the
  // second.
  ASSERT_EQ(title.vobFileSectors, (std::vector<uint32_t>{524200, 315800}));
  ASSERT_EQ(WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {title}, Folder()).result,
            kFinishedInformationWritten);

  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vts = vts_;
  EXPECT_EQ(vts->vtsi_mat->vts_video_attr.display_aspect_ratio, 0);
  EXPECT_EQ(vts->vtsi_mat->vts_video_attr.permitted_df, 3);
  // An empty language must leave the type at 0, or the empty code would pass for a real one.
  EXPECT_EQ(vts->vtsi_mat->vts_audio_attr[0].lang_type, 0);
  const uint32_t s = vts->vtsi_mat->vtsi_last_sector + 1;
  EXPECT_EQ(vts->vtsi_mat->vts_last_sector, 2 * s + 840000 - 1);  // the split files are one run

  const vts_tmap_t& map = vts->vts_tmapt->tmap[0];
  EXPECT_EQ(map.tmu, 3);  // 4,204 s: 1 s would need 4,204 entries, 2 s 2,102
  // The title lasts 4204.2 s, and 4204.2 / 3 is 1401.4, so the last entry is at 4203 s.
  ASSERT_EQ(map.nr_of_entries, 1401);
  // Samples from the beginning, the middle and the very end. Index 1400 is 4203 s, which falls in
  // VOBU 8397 at sector 839700.
  for (int i : {0, 1, 700, 1047, 1048, 1400})
    EXPECT_EQ(map.map_ent[i], SectorAtTime(title, int64_t{i + 1} * 3 * 90000)) << i;
  // An ASSERT, so that a wrong flag is reported once and not for up to 1401 entries.
  for (int i = 0; i < map.nr_of_entries; ++i) ASSERT_EQ(map.map_ent[i] & 0x80000000u, 0u) << i;  // one VOB
  // 4204.2 s are 1 h 10 min 4 s, and the 18000 ticks left over hold 5 whole frames.
  EXPECT_EQ(TimeOf(vts->vts_pgcit->pgci_srp[0].pgc->playback_time), (Bytes4{0x01, 0x10, 0x04, 0xC5}));
  EXPECT_EQ(vts->vts_vobu_admap->vobu_start_sectors[8399], 839900u);
}

TEST_F(FinishedDiscTest, AnotherVobStartsItsTimesAnewAndMarksTheTimeMap) {
  TitleShape shape;
  shape.cellVobus = {4, 4, 4};
  // The third cell opens VOB 2, while the second goes on in VOB 1, so both kinds of cell boundary
  // occur in one title.
  shape.cellVob = {1, 1, 2};
  const FinishedTitleLayout title = LayOutFinishedTitle(shape);
  ASSERT_EQ(WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {title}, Folder()).result,
            kFinishedInformationWritten);
  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vts = vts_;
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  EXPECT_EQ(pgc->cell_playback[1].stc_discontinuity, 0u);
  EXPECT_EQ(pgc->cell_playback[2].stc_discontinuity, 1u);
  // Restarting the clock does not make the join less seamless: the two flags are independent, and
  // a cell that opens a new VOB carries both.
  EXPECT_EQ(pgc->cell_playback[2].seamless_play, 1u);
  EXPECT_EQ(pgc->cell_position[2].vob_id_nr, 2);
  EXPECT_EQ(pgc->cell_position[2].cell_nr, 1);
  EXPECT_EQ(vts->vts_c_adt->nr_of_vobs, 2);
  // Entries at 1..6 s of 6.006: VOBUs 1, 3, 5, 7, 9, 11; VOB 2 begins with
  // VOBU 8, so the entry of VOBU 9 is the first in it.
  const vts_tmap_t& map = vts->vts_tmapt->tmap[0];
  ASSERT_EQ(map.nr_of_entries, 6);
  // The top bit marks an entry that lies in another VOB than the entry before it. Only the first
  // entry in VOB 2 has it; the next, at sector 110, is plain again.
  const uint32_t expected[] = {10, 30, 50, 70, 0x80000000u | 90, 110};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map.map_ent[i], expected[i]) << i;
}

// --- Menus, title table and region ---------------------------------------------------

TEST_F(FinishedDiscTest, EntryFlagsOnlyOnMenuEntriesAndPalettesInStudioRange) {
  // The order matters: the title menu's pages become project pages 0 and 1, and those of title set
  // 1 pages 2 to 5. The palette check below relies on page 2 being the set's first.
  AppendPage(*project_, TitleMenu, 0, KindRoot);
  AppendPage(*project_, TitleMenu, 0, KindRoot);
  AppendPage(*project_, TitleSet, 0, KindRoot);
  AppendPage(*project_, TitleSet, 0, KindRoot);
  AppendPage(*project_, TitleSet, 0, KindChapter);
  AppendPage(*project_, TitleSet, 0, KindChapter);
  const MenuLayout menus = LayOutMenus(*project_, DiscShape{});
  ASSERT_EQ(WriteDisc(*project_, menus, {LayOutFinishedTitle(TitleShape{})}, Folder()).result,
            kFinishedInformationWritten);

  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vmg = vmg_;
  ifo_handle_t* vts = vts_;

  const pgcit_t* vtsm = vts->pgci_ut->lu[0].pgcit;
  ASSERT_EQ(vtsm->nr_of_pgci_srp, 4);
  // Only the first page of each kind is a menu entry, with the high bit and the menu's type. The
  // second page of a kind is reached by commands alone and has 0.
  const uint8_t vtsmEntries[] = {0x83, 0x00, 0x87, 0x00};  // root entry, a page, chapter entry, a page
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vtsm->pgci_srp[i].entry_id, vtsmEntries[i]) << i;
  const pgcit_t* vmgm = vmg->pgci_ut->lu[0].pgcit;
  for (int i = 0; i < vmgm->nr_of_pgci_srp; ++i) {
    const uint8_t id = vmgm->pgci_srp[i].entry_id;
    EXPECT_TRUE(id == 0x00 || id == 0x82) << i << " " << int(id);
  }
  EXPECT_EQ(vmgm->pgci_srp[1].entry_id, 0x82);  // the first title-menu page (chain 1 is the next-title chain)

  // The intermediate disc's title set flags every page; the finished disc only entries.
  std::vector<uint8_t> intermediate = WriteVtsMenuPgciUt(*project_, menus, 0, menus.domains[1].firstPage, 4, {});
  // Past 16 bytes of unit table header and language entry, 8 of chain table header and the 8-byte
  // entry of the first page, this is the second page's flag byte. It is 0x80 here, where the
  // finished disc has 0.
  EXPECT_EQ(intermediate[16 + 8 + 8], 0x80);

  for (const pgcit_t* menu : {vtsm, vmgm}) {
    for (int i = 0; i < menu->nr_of_pgci_srp; ++i) {
      const pgc_t* pgc = menu->pgci_srp[i].pgc;
      // That chain has commands but no cells, so there is no picture for a palette to belong to.
      if (pgc->nr_of_cells == 0) continue;  // the next-title chain
      EXPECT_EQ(pgc->audio_control[0], 0) << i;
      for (int e = 0; e < 16; ++e) {
        const uint32_t entry = pgc->palette[e];
        // A palette word holds 0, Y, Cr and Cb from the top byte down. Luma may reach 235, the
        // colour differences 240, and none may fall below 16.
        const int y = (entry >> 16) & 0xFF, cr = (entry >> 8) & 0xFF, cb = entry & 0xFF;
        EXPECT_TRUE(y >= 16 && y <= 235 && cr >= 16 && cr <= 240 && cb >= 16 && cb <= 240) << i << " " << e;
      }
    }
  }
  // 16, 16, 16 is studio black; the page's selected colour C0 C0 E0 is entry 1.
  EXPECT_EQ(vtsm->pgci_srp[0].pgc->palette[0], 0x00108080u);
  // Page 2 is the first of title set 1, the page behind the set's first chain.
  const std::array<PaletteEntry, 16> studio = ConvertPaletteStudioRange(PagePalette(project_->pages[2]));
  EXPECT_EQ(vtsm->pgci_srp[0].pgc->palette[1],
            uint32_t{studio[1][1]} << 16 | uint32_t{studio[1][2]} << 8 | studio[1][3]);

  // The settings were left at their defaults, so the menus declare no audio stream; the next test
  // turns it on.
  EXPECT_EQ(vmg->vmgi_mat->nr_of_vmgm_audio_streams, 0);
  EXPECT_EQ(vts->vtsi_mat->nr_of_vtsm_audio_streams, 0);
  // The menus keep their button commands and pre-commands as built.
  EXPECT_EQ(vtsm->pgci_srp[0].pgc->command_tbl->nr_of_pre, 6);
}

TEST_F(FinishedDiscTest, MenusCarryingSilentAudioDeclareAndEnableIt) {
  AppendPage(*project_, TitleMenu, 0, KindRoot);
  AppendPage(*project_, TitleSet, 0, KindRoot);
  FinishedDiscSettings settings;
  // Changes two places that have to agree: the stream declared in the attributes and the stream
  // enabled in each menu's chain.
  settings.menuSilentAc3 = true;
  ASSERT_EQ(
      WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {LayOutFinishedTitle(TitleShape{})}, Folder(), settings)
          .result,
      kFinishedInformationWritten);
  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vmg = vmg_;
  ifo_handle_t* vts = vts_;
  EXPECT_EQ(vmg->vmgi_mat->nr_of_vmgm_audio_streams, 1);
  EXPECT_EQ(vts->vtsi_mat->nr_of_vtsm_audio_streams, 1);
  // Stored less one, so this means two channels.
  EXPECT_EQ(vts->vtsi_mat->vtsm_audio_attr.channels, 1);
  EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc->audio_control[0], 0x8000);
  // Index 1, because the title menu's first chain is the next-title chain, which has no cells.
  EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[1].pgc->audio_control[0], 0x8000);
}

TEST_F(FinishedDiscTest, TitleTableCountsEveryTitlesChaptersAndPlaysInEveryRegion) {
  AppendPage(*project_, TitleMenu, 0, KindRoot);
  // Title sets are counted from 0 here, so the menu goes to the second set and the first has none.
  AppendPage(*project_, TitleSet, 1, KindRoot);
  TitleShape second;
  // Ten VOBUs: 100 sectors and 5.005 s.
  second.cellVobus = {2, 2, 2, 2, 2};
  second.aspect = film::DisplayAspect::Standard4x3;
  second.audio = {Audio(film::AudioCoding::Lpcm, 2, "de")};
  const std::vector<FinishedTitleLayout> titles = {LayOutFinishedTitle(TitleShape{}), LayOutFinishedTitle(second)};
  const MenuLayout menus = LayOutMenus(*project_, DiscShape{});
  ASSERT_EQ(WriteDisc(*project_, menus, titles, Folder()).result, kFinishedInformationWritten);

  // Opened here and not by ReadBack, which reads the first title set only.
  DvdReadFolder dvd(Folder());
  ifo_handle_t* vmg = dvd.Ifo(0);
  ifo_handle_t* vts1 = dvd.Ifo(1);
  ifo_handle_t* vts2 = dvd.Ifo(2);
  ASSERT_NE(vmg, nullptr);
  ASSERT_NE(vts1, nullptr);
  ASSERT_NE(vts2, nullptr);
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
  EXPECT_EQ(vmg->vmgi_mat->vmg_category, 0u);  // region mask 00
  EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, 2);

  const tt_srpt_t* table = vmg->tt_srpt;
  ASSERT_EQ(table->nr_of_srpts, 2);
  const uint32_t vmgSectors = vmg->vmgi_mat->vmgi_last_sector + 1;
  // The first title set starts after the manager's information file, its menus and its backup. The
  // two files are equally long, hence twice the size.
  const uint32_t start1 = 2 * vmgSectors + menus.domains[0].totalSectors;
  // The second follows the whole of the first: information file and backup, 90 sectors of title,
  // and its menus' sectors.
  const uint32_t start2 = start1 + 2 * (vts1->vtsi_mat->vtsi_last_sector + 1) + 90 + menus.domains[1].totalSectors;
  const int chapters[] = {3, 5};
  const uint32_t starts[] = {start1, start2};
  for (int t = 0; t < 2; ++t) {
    const title_info_t& info = table->title[t];
    EXPECT_EQ(info.nr_of_ptts, chapters[t]) << t;
    EXPECT_EQ(info.nr_of_angles, 1) << t;
    EXPECT_EQ(info.title_set_nr, t + 1) << t;
    EXPECT_EQ(info.vts_ttn, 1) << t;
    EXPECT_EQ(info.pb_ty.multi_or_random_pgc_title, 0u) << t;
    // Set because the title's chain ends in a command that leaves it.
    EXPECT_EQ(info.pb_ty.jlc_exists_in_prepost_cmd, 1u) << t;
    EXPECT_EQ(info.pb_ty.chapter_search_or_play, 0u) << t;  // permitted
    EXPECT_EQ(info.pb_ty.title_or_time_play, 0u) << t;
    EXPECT_EQ(info.title_set_sector, starts[t]) << t;
  }
  // The attribute table repeats each title set's real streams.
  ASSERT_EQ(vmg->vts_atrt->nr_of_vtss, 2);
  EXPECT_EQ(vmg->vts_atrt->vts[0].nr_of_vtstt_audio_streams, 2);
  EXPECT_EQ(vmg->vts_atrt->vts[0].vtstt_audio_attr[1].lang_code, ('j' << 8) | 'a');
  EXPECT_EQ(vmg->vts_atrt->vts[1].nr_of_vtstt_audio_streams, 1);
  EXPECT_EQ(vmg->vts_atrt->vts[1].vtstt_audio_attr[0].audio_format, 4);  // LPCM
  EXPECT_EQ(vmg->vts_atrt->vts[1].vtstt_vobs_video_attr.display_aspect_ratio, 0);
  // With menus present, their VOBs come directly after the information file, the place the title's
  // VOBs take in a set without menus.
  EXPECT_EQ(vts2->vtsi_mat->vtsm_vobs, vts2->vtsi_mat->vtsi_last_sector + 1);

  // lsdvd, a reader we did not write, lists both titles with their
  // chapters, lengths and audio streams.
  const std::string listing = test::RunCommand("lsdvd -a -q " + test::ShellQuote(Folder())).out;
  // Captures number, length, chapters, cells and audio streams, which are joined by blanks for
  // comparison.
  std::regex titleLine(R"(Title: (\d+), Length: ([0-9:.]+) Chapters: (\d+), Cells: (\d+), Audio streams: (\d+))");
  std::vector<std::string> listed;
  for (std::sregex_iterator it(listing.begin(), listing.end(), titleLine), end; it != end; ++it)
    listed.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str() + " " +
                     (*it)[5].str());
  // The lengths come from the tables' whole frames and not from the ticks: 4 s and 15 frames read
  // 4.500 although the title lasts 4.5045 s, and 5.005 s read 5.000.
  EXPECT_EQ(listed, (std::vector<std::string>{"01 00:00:04.500 03 03 02", "02 00:00:05.000 05 05 01"})) << listing;
  // The language's name and the quantization are matched but not captured, so only code, format,
  // rate and channels are compared.
  std::regex audioLine(
      R"(Audio: (\d+), Language: (\w+) - [^,]*, Format: (\w+) *, Frequency: (\d+), Quantization: \w+, Channels: (\d+))");
  std::vector<std::string> streams;
  for (std::sregex_iterator it(listing.begin(), listing.end(), audioLine), end; it != end; ++it)
    streams.push_back((*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str() + " " + (*it)[5].str());
  EXPECT_EQ(streams, (std::vector<std::string>{"en ac3 48000 2", "ja ac3 48000 6", "de lpcm 48000 2"})) << listing;

  // Title set 1 is not the last: pattern 0 calls the next-title chain.
  const pgc_t* pgc1 = vts1->vts_pgcit->pgci_srp[0].pgc;
  // Compared with fixed bytes, whereas the single-title test compares with what TitlePostCommand
  // returns. This one would notice a change in that function itself.
  EXPECT_EQ(CommandOf(pgc1->command_tbl->post_cmds[0]), (Bytes8{0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00}));
}

TEST_F(FinishedDiscTest, NinetyNineChaptersAreTheMost) {
  TitleShape shape;
  // One VOBU for each chapter keeps the title short. One chapter more is refused, as the test of
  // unusable titles shows.
  shape.cellVobus.assign(99, 1);
  const FinishedTitleLayout title = LayOutFinishedTitle(shape);
  EXPECT_TRUE(FinishedTitleProblem(title).empty());
  ASSERT_EQ(WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {title}, Folder()).result,
            kFinishedInformationWritten);
  ASSERT_NO_FATAL_FAILURE(ReadBack());
  ifo_handle_t* vmg = vmg_;
  ifo_handle_t* vts = vts_;
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 99);
  EXPECT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 99);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_EQ(pgc->nr_of_programs, 99);
  ASSERT_EQ(pgc->nr_of_cells, 99);
  EXPECT_EQ(pgc->program_map[98], 99);
  // Cell 99 starts after 98 VOBUs of 10 sectors.
  EXPECT_EQ(pgc->cell_playback[98].first_sector, 980u);
  EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[98].pgn, 99);
}

TEST_F(FinishedDiscTest, AskedRegionMaskIsWritten) {
  FinishedDiscSettings settings;
  // A set bit bars its region, so 0xFD, with only the second bit clear, leaves region 2. The
  // default mask 00 bars none.
  settings.regionMask = 0xFD;  // region 2 only
  ASSERT_EQ(
      WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {LayOutFinishedTitle(TitleShape{})}, Folder(), settings)
          .result,
      kFinishedInformationWritten);
  ASSERT_NO_FATAL_FAILURE(ReadBack());
  // The mask stands in the third byte from the bottom; the rest of the field stays 0.
  EXPECT_EQ(vmg_->vmgi_mat->vmg_category, 0x00FD0000u);
}

// --- Failures ----------------------------------------------------------------------

TEST_F(FinishedDiscTest, UnusableTitleIsRefusedBeforeAnyFileIsWritten) {
  // Each case breaks one rule of a good title. Files of 50 sectors are too short for 90 sectors of
  // VOBUs, cell 2 moved to sector 31 no longer starts on a VOBU, and eight audio streams are the
  // most.
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*spoil)(FinishedTitleLayout&);
  } cases[] = {
      {"no cells", [](FinishedTitleLayout& t) { t.cells.clear(); }},
      {"100 chapters", [](FinishedTitleLayout& t) { t.cells.resize(100, t.cells.back()); }},
      {"VOBU past the files", [](FinishedTitleLayout& t) { t.vobFileSectors = {50}; }},
      {"no VOBUs", [](FinishedTitleLayout& t) { t.vobus.clear(); }},
      {"cell inside a VOBU", [](FinishedTitleLayout& t) { t.cells[1].firstSector += 1; }},
      {"nine audio streams", [](FinishedTitleLayout& t) { t.streams.audio.resize(9); }},
  };
  for (const Case& c : cases) {
    // Laid out anew for each case, so that damage from one does not carry over to the next.
    FinishedTitleLayout title = LayOutFinishedTitle(TitleShape{});
    c.spoil(title);
    EXPECT_FALSE(FinishedTitleProblem(title).empty()) << c.what;
    // Written anyway, the tables stay inside their buffers.
    (void)BuildFinishedVtsInformation(*project_, LayOutMenus(*project_, DiscShape{}), title, 0, 1, {});
    const std::string folder = temp_.slash() + "spoilt/";
    // The spoilt title comes second, behind a good one. The folder can stay empty only if all
    // titles are checked before the first file is written.
    FinishedDisc disc =
        WriteDisc(*project_, LayOutMenus(*project_, DiscShape{}), {LayOutFinishedTitle(TitleShape{}), title}, folder);
    EXPECT_EQ(disc.result, kFinishedTitleUnusable) << c.what;
    EXPECT_EQ(disc.failedName, folder + "VTS_02_0.IFO") << c.what;
    EXPECT_EQ(disc.problem, FinishedTitleProblem(title)) << c.what;
    // The cases share this folder, so a file left by an earlier one would show up here too.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.what;
  }
  EXPECT_EQ(FinishedInformationFailureText(kFinishedTitleUnusable, "/d/VTS_02_0.IFO"),
            "本編の構成が異常です（IFO作成時）.\nファイル名：/d/VTS_02_0.IFO");
  // The unspoilt shape passes the same check, so each refusal above is due to its own change.
  EXPECT_TRUE(FinishedTitleProblem(LayOutFinishedTitle(TitleShape{})).empty());
}

TEST_F(FinishedDiscTest, FolderThatCannotTakeFilesNamesTheFirstIfo) {
  std::string failed;
  // Deliberately not created. The writer is called directly because WriteDisc would make the
  // folder.
  const std::string folder = temp_.slash() + "missing/";
  EXPECT_EQ(WriteFinishedInformation(*project_, LayOutMenus(*project_, DiscShape{}),
                                     {LayOutFinishedTitle(TitleShape{})}, {}, folder, failed),
            kFinishedVtsNotCreated);
  // Title sets are written before the video manager, so the first file to fail is that of title
  // set 1.
  EXPECT_EQ(failed, folder + "VTS_01_0.IFO");
  EXPECT_EQ(FinishedInformationFailureText(kFinishedVtsNotCreated, failed),
            "IFOファイルが作成できません.\nファイル名：" + failed);
  // The manager's failure has a text of its own, which tells the two steps apart.
  EXPECT_EQ(FinishedInformationFailureText(kFinishedVmgNotCreated, "X"),
            "IFOファイルが作成できません（VMG作成時）.\nファイル名：X");
}

}  // namespace
}  // namespace brambling
