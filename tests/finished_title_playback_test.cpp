// A finished title end to end without the film helper: streams ffmpeg
// makes, our multiplexer's VOBs, our information files, played by
// libdvdnav: every chapter starts at its cell, the chapter times are the
// cells' times, and every time map entry names the VOBU that holds its time.
#include <gtest/gtest.h>

#include <dvdnav/dvdnav.h>
#include <dvdread/nav_read.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc/finished_information.h"
#include "film/title_streams.h"
#include "model/project.h"
#include "mux/finished_title_mux.h"
#include "support/dvd_player.h"
#include "support/dvd_ready_streams.h"
#include "support/ifo_disc.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::DvdPlayer;
using test::DvdReadFolder;
using test::RunCommand;
using test::ShellQuote;

constexpr int64_t kFrame = 3003;

// The next NAV packet's PCI, past waits and stills; nullptr when playback
// stops or nothing comes within the budget.
pci_t* NextNavPacket(dvdnav_t* nav) {
  std::vector<uint8_t> block(2048);
  for (int i = 0; i < 20000; ++i) {
    int32_t event = 0, len = 0;
    uint8_t* buf = block.data();
    if (dvdnav_get_next_block(nav, buf, &event, &len) != DVDNAV_STATUS_OK) return nullptr;
    if (event == DVDNAV_NAV_PACKET) return dvdnav_get_current_nav_pci(nav);
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_STOP) return nullptr;
  }
  return nullptr;
}

class FinishedTitlePlayback : public ::testing::Test {
 protected:
  // Three seconds in three chapters of a second, two AC-3 streams.
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    const std::string f = folder_->path();
    film::TitleStreams streams;
    ASSERT_TRUE(test::WriteDvdReadyStreams(f, true, {"en", "ja"}, streams));
    streams.chapterFrames = {0, 30, 60};

    disc_ = f + "/VIDEO_TS/";
    std::filesystem::create_directories(disc_);
    layout_ = new FinishedTitleLayout;
    std::string error;
    ASSERT_EQ(WriteFinishedTitleVobs(streams, disc_, 1, *layout_, {}, error), FinishedMuxStatus::Done) << error;

    project_ = test::NewDiscProject().release();
    project_->firstPlaySetting = 0x01000000;  // play title 1
    std::string failed;
    ASSERT_EQ(WriteFinishedInformation(*project_, MenuLayout{}, {*layout_}, {}, disc_, failed),
              kFinishedInformationWritten)
        << failed;
  }
  static void TearDownTestSuite() {
    delete project_;
    delete layout_;
    delete folder_;
  }

  void SetUp() override {
    ASSERT_NE(layout_, nullptr);
    std::string error;
    ASSERT_TRUE(player_.Open(disc_, &error)) << error;
    test::DvdState first = player_.Run();  // First Play starts title 1
    ASSERT_TRUE(first.ok) << test::DescribeState(first);
    ASSERT_EQ(first.title, 1) << test::DescribeState(first);
  }

  static test::TempFolder* folder_;
  static std::string disc_;
  static FinishedTitleLayout* layout_;
  static Project* project_;
  DvdPlayer player_;
};
test::TempFolder* FinishedTitlePlayback::folder_ = nullptr;
std::string FinishedTitlePlayback::disc_;
FinishedTitleLayout* FinishedTitlePlayback::layout_ = nullptr;
Project* FinishedTitlePlayback::project_ = nullptr;

TEST_F(FinishedTitlePlayback, LibdvdreadReadsTheTitleAsMultiplexed) {
  ASSERT_EQ(layout_->cells.size(), 3u);
  DvdReadFolder dvd(disc_);
  ifo_handle_t* vmg = dvd.Ifo(0);
  ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vmg, nullptr);
  ASSERT_NE(vts, nullptr);
  for (const std::string& message : dvd.messages()) ADD_FAILURE() << "libdvdread: " << message;
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 3);
  EXPECT_EQ(vts->vtsi_mat->nr_of_vts_audio_streams, 2);
  EXPECT_EQ(vts->vtsi_mat->vts_video_attr.display_aspect_ratio, 3);
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(pgc->cell_playback[c].first_sector, layout_->cells[c].firstSector) << c;
    EXPECT_EQ(pgc->cell_playback[c].last_sector, layout_->cells[c].lastSector) << c;
  }
  EXPECT_EQ(vts->vts_vobu_admap->last_byte + 1 - VOBU_ADMAP_SIZE, 4 * layout_->vobus.size());
}

TEST_F(FinishedTitlePlayback, EveryChapterStartsAtItsCell) {
  for (int part = 1; part <= 3; ++part) {
    SCOPED_TRACE(part);
    ASSERT_EQ(dvdnav_part_play(player_.nav(), 1, part), DVDNAV_STATUS_OK);
    pci_t* pci = NextNavPacket(player_.nav());
    ASSERT_NE(pci, nullptr);
    int32_t title = 0, current = 0;
    ASSERT_EQ(dvdnav_current_title_info(player_.nav(), &title, &current), DVDNAV_STATUS_OK);
    EXPECT_EQ(title, 1);
    EXPECT_EQ(current, part);
    const FinishedCell& cell = layout_->cells[part - 1];
    EXPECT_EQ(pci->pci_gi.vobu_s_ptm, static_cast<uint32_t>(cell.startPts));
    EXPECT_EQ(static_cast<int64_t>(pci->pci_gi.vobu_s_ptm - layout_->firstPts), (part - 1) * 30 * kFrame);
  }
}

TEST_F(FinishedTitlePlayback, ChapterTimesAreTheCellsTimes) {
  uint64_t* times = nullptr;
  uint64_t duration = 0;
  const uint32_t chapters = dvdnav_describe_title_chapters(player_.nav(), 1, &times, &duration);
  ASSERT_EQ(chapters, 3u);
  // libdvdnav counts a BCD frame as 3,000 ticks: within a frame of the truth.
  for (uint32_t k = 0; k < chapters; ++k)
    EXPECT_NEAR(static_cast<double>(times[k]), static_cast<double>((k + 1) * 30 * kFrame), kFrame) << k;
  EXPECT_NEAR(static_cast<double>(duration), 90.0 * kFrame, kFrame);
  std::free(times);
}

// Each time map entry names the NAV pack of the VOBU whose presentation
// times, as the NAV pack itself gives them, hold the entry's title time.
TEST_F(FinishedTitlePlayback, EveryTimeMapEntryNamesTheVobuHoldingItsTime) {
  DvdReadFolder dvd(disc_);
  ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  const vts_tmap_t& map = vts->vts_tmapt->tmap[0];
  ASSERT_EQ(map.tmu, 1);
  ASSERT_EQ(map.nr_of_entries, 3);  // 1, 2 and 3 s of 3.003
  std::ifstream vob(disc_ + "VTS_01_1.VOB", std::ios::binary);
  for (int i = 0; i < map.nr_of_entries; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(map.map_ent[i] & 0x80000000u, 0u);  // one VOB
    const uint32_t sector = map.map_ent[i] & 0x7FFFFFFFu;
    std::vector<uint8_t> pack(2048);
    vob.seekg(std::streamoff{sector} * 2048);
    ASSERT_TRUE(vob.read(reinterpret_cast<char*>(pack.data()), 2048));
    ASSERT_EQ(pack[0x26], 0x00);
    ASSERT_EQ(pack[0x29], 0xBF);  // the PCI packet of a NAV pack
    pci_t pci;
    navRead_PCI(&pci, pack.data() + 0x2D);
    const int64_t time = layout_->firstPts + int64_t{i + 1} * 90000;
    EXPECT_LE(int64_t{pci.pci_gi.vobu_s_ptm}, time);
    EXPECT_GT(int64_t{pci.pci_gi.vobu_e_ptm}, time);
  }
}

// mediainfo, a reader with its own parser of information files, finds the
// streams, their languages and the chapters. Its durations count the clock
// seconds of the playback times: three chapters of 30 pictures (1.001 s)
// are 1 s each.
TEST_F(FinishedTitlePlayback, MediainfoReadsTheStreamsLanguagesAndChapters) {
  const test::CommandResult info = RunCommand("mediainfo " + ShellQuote(disc_ + "VTS_01_0.IFO") + " 2>&1");
  ASSERT_EQ(info.exitCode, 0) << info.out;
  // Each line's label and value, blanks between them squeezed.
  std::vector<std::string> lines;
  std::istringstream in(info.out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(" : ");
    if (colon == std::string::npos) {
      if (!line.empty()) lines.push_back(line);
      continue;
    }
    std::string label = line.substr(0, colon);
    label.erase(label.find_last_not_of(' ') + 1);
    lines.push_back(label + ": " + line.substr(colon + 3));
  }
  const std::vector<std::string> expected = {
      "Format: DVD Video",
      "Duration: 3 s 0 ms",
      "Video",
      "Width: 720 pixels",
      "Height: 480 pixels",
      "Display aspect ratio: 16:9",
      "Standard: NTSC",
      "Audio #1",
      "Format: AC-3",
      "Channel(s): 2 channels",
      "Sampling rate: 48.0 kHz",
      "Language: English",
      "Audio #2",
      "Format: AC-3",
      "Channel(s): 6 channels",
      "Language: Japanese",
      "Menu",
      "00:00:00.000: Chapter 1",
      "00:00:01.000: Chapter 2",
      "00:00:02.000: Chapter 3",
  };
  // In this order, other lines between them.
  std::size_t at = 0;
  for (const std::string& want : expected) {
    while (at < lines.size() && lines[at] != want) ++at;
    ASSERT_LT(at, lines.size()) << "missing in order: " << want << "\n" << info.out;
    ++at;
  }
}

}  // namespace
}  // namespace brambling
