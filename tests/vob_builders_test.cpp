// The menu and main-feature VOB builders, checked with programs we did not
// write: ffprobe/ffmpeg demultiplex and decode the VOB files, spuunmux
// (dvdauthor) gives back the menu subpictures; and the sector, cell and
// time-map bookkeeping, the files per domain, the trace lines, the stop.
#include "mux/vob_builders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/big_endian.h"
#include "base/sjis.h"
#include "model/page_store.h"
#include "model/preferences.h"
#include "model/project_file.h"
#include "mux/source_list.h"
#include "nav/button_command.h"
#include "render/page_renderer.h"
#include "support/encoder_test_tools.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/test_files.h"
#include "support/vob_build_fixtures.h"

namespace brambling {
namespace {

using test::PackContents;
using test::ReadPacks;
using test::ReadText;
using test::RecordingBuildHost;
using test::RecordingTrace;
using test::RunCommand;
using test::ShellQuote;
using test::VobBuildSetup;

using test::PackContents;
using test::ReadPacks;
using test::RecordingBuildHost;
using test::RunCommand;
using test::ShellQuote;
using test::VobBuildSetup;

// Top bit of a source value: take pictures. The low bits still hold an 0xRRGGBB colour, shown in
// the main feature once the list has run out, as kPictureSource | kBlue does below.
constexpr uint32_t kPictureSource = 0x80000000u;
constexpr uint32_t kRed = 0xC03020, kGreen = 0x30C040, kBlue = 0x2040C0;

// The error code overload does not throw, so a missing file counts as size 0 and fails the
// comparison instead of ending the test with an exception.
std::uintmax_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

class VobBuilderTest : public ::testing::Test {
 protected:
  Project& project() { return *setup.project; }

  // Compiles the button commands before each build, so pages a test has changed since the last one
  // are covered. The builders are made afresh, while project, record and loader carry over from
  // build to build.
  int BuildMenus(MenuLayout& layout, BuildHost& ui) {
    CompileButtonCommands(project());
    VobBuilders builders(setup.host, setup.trace.get(), setup.record, ui, loader);
    const int code = builders.BuildMenuVobs(project(), layout);
    return code;
  }
  int BuildMenus(MenuLayout& layout) { return BuildMenus(layout, ui); }

  // listHost is a host path, not a DOS one. It may be empty when the source is a plain colour, as
  // in the stop test.
  int BuildMain(const std::string& listHost, TitleLayout& layout, BuildHost& host) {
    VobBuilders builders(setup.host, setup.trace.get(), setup.record, host, loader);
    return builders.BuildMainFeatureVob(project(), listHost, layout);
  }
  int BuildMain(const std::string& listHost, TitleLayout& layout) { return BuildMain(listHost, layout, ui); }

  // Main feature of `length` half-seconds, one picture per `interval`.
  void SetMainFeature(int length, int interval, uint32_t source) {
    // A half-second is one VOBU of 15 pictures, so length 10 gives 10 VOBUs and 150 pictures. With
    // an interval of 4 they fall into cells of 4, 4 and 2.
    project().mainFeatureLength = length;
    project().chapterInterval = interval;
    project().mainFeatureSource = static_cast<int32_t>(source);
  }

  // A failed run is recorded as a test failure, but the output is still returned, so the caller
  // goes on with whatever there is.
  std::string Probe(const std::string& arguments, const std::string& file) {
    auto run = RunCommand("ffprobe -v error " + arguments + " " + ShellQuote(file));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  // -count_frames decodes the whole stream instead of trusting a header. Output that is no number
  // becomes 0 through atoi and so fails the caller's comparison.
  int FrameCount(const std::string& file) {
    return std::atoi(
        Probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0", file).c_str());
  }
  // "id codec" per stream, e.g. "0x1e0 mpeg2video".
  std::vector<std::string> Streams(const std::string& file) {
    // ffprobe prints the codec name ahead of the id, whatever order the entries are asked in, so
    // the fields are read that way round and swapped. Lines lacking either field are dropped.
    std::istringstream lines(Probe("-show_entries stream=id,codec_name -of csv=p=0", file));
    std::vector<std::string> streams;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string codec, id;
      if (std::getline(fields, codec, ',') && std::getline(fields, id, ',')) streams.push_back(id + " " + codec);
    }
    // Sorted so that the order in which ffprobe comes upon the streams does not matter.
    std::sort(streams.begin(), streams.end());
    return streams;
  }
  // Whatever the MPEG-2 decoder complains about.
  std::string DecoderErrors(const std::string& file) {
    // The exit code is put in front when the run fails, so a failure with no message still differs
    // from the empty string the tests expect.
    auto run = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(file) + " -map 0:v -f null -");
    return run.exitCode == 0 ? run.err : "exit " + std::to_string(run.exitCode) + ": " + run.err;
  }
  // 0xRRGGBB of the middle pixel of decoded frames n.
  std::vector<uint32_t> MiddleColours(const std::string& file, const std::vector<int>& frames) {
    // For frames 0 and 60 this gives eq(n\,0)+eq(n\,60). The backslash keeps the filter parser
    // from taking the comma as the end of a filter.
    std::string select;
    for (int n : frames) select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
    const std::string raw = setup.folder.File("frames.rgb");
    // -vsync 0 passes the selected frames through as they are; otherwise ffmpeg could repeat
    // frames to fill the time between them.
    auto run = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(file) + " -vf " + ShellQuote("select=" + select) +
                          " -vsync 0 -pix_fmt rgb24 -f rawvideo -y " + ShellQuote(raw));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string pixels = ReadText(raw);
    std::vector<uint32_t> colours;
    const std::size_t frameBytes = 720 * 480 * 3;
    // A frame is 720 * 480 * 3 = 1,036,800 bytes. A cut-off last frame is not counted, so callers
    // check the number of colours before using them.
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes) {
      const auto* p = reinterpret_cast<const uint8_t*>(pixels.data()) + at + (240 * 720 + 360) * 3;
      colours.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
    return colours;
  }

  // Declared before loader, which is initialised from setup.host.
  VobBuildSetup setup;
  RecordingBuildHost ui;
  PictureLoader loader{setup.host, nullptr};
};

// MPEG coding and the trip through YUV shift colours a little, so each channel may be off by up to
// 20: for a red of 0xC0 = 192, anything from 172 to 212 passes.
bool CloseColour(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 20) return false;
  return true;
}

// A menu of two title-menu pages (a detailed picture and a plain colour)
// and a root menu of title set 1.
void AddTwoDomainMenus(VobBuildSetup& setup) {
  // The order fixes the page indices the tests use: 0 and 1 lie in VIDEO_TS.VOB, 2 in
  // VTS_01_0.VOB.
  setup.AddDetailedPicturePage();
  setup.AddPage(TitleMenu, 0);
  setup.AddPage(TitleSet, 0);
}

TEST_F(VobBuilderTest, MenuVobsAreReadAndDecodedByFfmpeg) {
  AddTwoDomainMenus(setup);
  MenuLayout layout;
  ASSERT_EQ(BuildMenus(layout), kVobOk);

  struct Case {
    const char* file;
    int domain, firstPage, pages;
  };
  // Domain 0 is the title menu's file and domain n that of title set n. firstPage counts over the
  // whole project, so title set 1 begins at page 2.
  for (const Case& c : {Case{"VIDEO_TS.VOB", 0, 0, 2}, Case{"VTS_01_0.VOB", 1, 2, 1}}) {
    SCOPED_TRACE(c.file);
    const std::string vob = setup.Output(c.file);
    std::string problem;
    const std::vector<PackContents> packs = ReadPacks(vob, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(layout.domains[c.domain].firstPage, c.firstPage);
    EXPECT_EQ(layout.domains[c.domain].pageCount, c.pages);
    EXPECT_EQ(layout.domains[c.domain].totalSectors, packs.size());
    // Each page is one VOBU: a NAV pack, video, and its subpicture packs.
    uint32_t start = 0;
    // Walks the pages end to end: endSector is one past a page's last sector, and the next page
    // has to begin exactly there.
    for (int p = c.firstPage; p < c.firstPage + c.pages; ++p) {
      const uint32_t end = layout.pages[p].endSector;
      ASSERT_LT(start, end);
      ASSERT_LE(end, packs.size());
      // With a single VOBU in the page, its last VOBU is also its first.
      EXPECT_EQ(layout.pages[p].lastVobuSector, start);
      EXPECT_TRUE(packs[start].IsNavPack() && packs[start].Has(0xBF)) << "page " << p;
      int navPacks = 0, subpicturePacks = 0;
      for (uint32_t s = start; s < end; ++s) {
        navPacks += packs[s].IsNavPack();
        // 0xBD20 is private stream 1 with substream 0x20, the first subpicture stream.
        subpicturePacks += packs[s].Has(0xBD20);
      }
      EXPECT_EQ(navPacks, 1) << "page " << p;
      EXPECT_GE(subpicturePacks, 1) << "page " << p;
      start = end;
    }
    // The last page ends with the file, so no pack lies outside the pages.
    EXPECT_EQ(start, packs.size());

    EXPECT_EQ(Streams(vob),
              (std::vector<std::string>{"0x1bf dvd_nav_packet", "0x1e0 mpeg2video", "0x20 dvd_subtitle"}));
    EXPECT_EQ(FrameCount(vob), c.pages);  // one picture per still page
    EXPECT_EQ(DecoderErrors(vob), "");
  }
  EXPECT_EQ(layout.highestDomain, 1);
  // Counts from 1, unlike the page indices, and stays at the last page built.
  EXPECT_EQ(layout.currentPageNumber, 3);
  EXPECT_DOUBLE_EQ(ui.fractions.back(), 2.0 / 6.0);
}

// The subpicture unit of each page as it lies in the file: the file offsets
// of its bytes, in order.
std::vector<std::vector<std::size_t>> SubpictureUnits(const std::string& bytes) {
  std::vector<std::vector<std::size_t>> units;
  std::vector<std::size_t>* unit = nullptr;
  // Each step is one DVD pack of 2048 bytes; a shorter rest at the end is ignored.
  for (std::size_t k = 0; k + 2048 <= bytes.size(); k += 2048) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + k;
    // The pack header is 14 bytes plus the stuffing counted in the low three bits of its last
    // byte.
    std::size_t at = 14 + (p[13] & 7);
    if (GetBe32(p + at) == 0x000001BB) unit = nullptr;  // a NAV pack: the next page begins
    // Goes on while a 00 00 01 start code follows and there is room for a packet's six-byte head.
    // A system header has its length in the same place, so it is stepped over like a packet.
    while (at + 6 <= 2048 && (GetBe32(p + at) >> 8) == 1) {
      const std::size_t length = GetBe16(p + at + 4);
      // Byte 8 of the packet gives the length of the optional header fields; the substream number
      // is the first byte after them.
      if (p[at + 3] == 0xBD && p[at + 9 + p[at + 8]] == 0x20) {
        // A unit spread over several packs keeps growing one entry. The pointer is taken anew
        // after emplace_back, which may move the entries, so it does not dangle.
        if (!unit) unit = &units.emplace_back();
        // The data begins one byte past the substream number. File offsets are kept instead of
        // copied bytes, so the caller can change the unit in place.
        for (std::size_t i = at + 10 + p[at + 8]; i < at + 6 + length; ++i) unit->push_back(k + i);
      }
      // The length field does not count the six bytes up to and including itself.
      at += 6 + length;
    }
  }
  return units;
}

TEST_F(VobBuilderTest, SpuunmuxGivesBackTheHighlightMaskOfEachPage) {
  AddTwoDomainMenus(setup);
  // Gives the two pages different masks, so a unit stored with the wrong page would show.
  project().pages[1].menuButtonCount = 3;  // more boxes on the second page
  MenuLayout layout;
  ASSERT_EQ(BuildMenus(layout), kVobOk);

  // The unit's pattern contrast is 0, which decoders skip as invisible: in a
  // copy it is raised to 15 (SET_CONTR, command 4 of the control sequence).
  // spuunmux also drops a subpicture whose PTS (6,006) lies before the first
  // picture's (9,009), so the copy's video packets become padding packets;
  // the NAV and subpicture packs stay as written.
  std::string bytes = ReadText(setup.Output("VIDEO_TS.VOB"));
  for (std::size_t k = 0; k + 2048 <= bytes.size(); k += 2048) {
    const std::size_t at = k + 14 + (uint8_t(bytes[k + 13]) & 7);
    // 0xE0 is the video stream and 0xBE the padding stream. Only the id changes, so lengths and
    // sector positions stay valid.
    if (uint8_t(bytes[at + 3]) == 0xE0) bytes[at + 3] = static_cast<char>(0xBE);
  }
  const auto units = SubpictureUnits(bytes);
  ASSERT_EQ(units.size(), 2u);
  for (const auto& unit : units) {
    // Turns an offset in the unit into one in the file, since the unit's bytes are split by pack
    // and packet headers. at() throws if a damaged unit points past its end.
    auto byte = [&](std::size_t i) -> char& { return bytes[unit.at(i)]; };
    // Bytes 2 and 3 of the unit hold the offset of the control sequence, which opens with a
    // two-byte date and a two-byte link.
    std::size_t i = 4 + ((uint8_t(byte(2)) << 8) | uint8_t(byte(3)));  // control sequence, past date and link
    // Argument bytes after each command 0 to 6. A command byte must not be confused with an
    // argument of the same value, so the loop skips whole commands; it stops at 4 or at a byte of
    // 7 and above, such as the end mark 0xFF.
    static constexpr int kArgumentBytes[7] = {0, 0, 0, 2, 2, 6, 4};
    while (uint8_t(byte(i)) != 0x04 && uint8_t(byte(i)) < 7) i += 1 + kArgumentBytes[uint8_t(byte(i))];
    ASSERT_EQ(uint8_t(byte(i)), 0x04);
    // The first argument byte holds the contrasts of the two emphasis colours and is left alone;
    // the second holds pattern and background.
    byte(i + 2) = static_cast<char>(0xF0);  // pattern 15, background 0
  }
  const std::string copy = setup.folder.File("visible.vob");
  std::ofstream(copy, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // spuunmux numbers its pictures from sp00000.png. convert keeps just the alpha channel, one raw
  // byte a pixel, which can be compared without a PNG reader.
  auto run = RunCommand("cd " + ShellQuote(setup.folder.path()) +
                        " && spuunmux -o sp visible.vob && for n in 0 1; do convert sp0000$n.png -alpha extract "
                        "-depth 8 gray:alpha$n.raw; done");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  PageRenderer renderer;
  PictureLoader pictures(setup.host, nullptr);
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    PageRaster raster;
    HighlightMask mask;
    // The expected mask is rendered here independently of the VOB, from the same project pages.
    ASSERT_EQ(renderer.RenderPageForDisc(project(), p, pictures, raster, mask), 0);
    const std::string alpha = ReadText(setup.folder.File("alpha" + std::to_string(p) + ".raw"));
    ASSERT_EQ(alpha.size(), 720u * 476u);
    int wrong = 0, pattern = 0;
    for (int y = 2; y <= 477; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        const int decoded = uint8_t(alpha[static_cast<std::size_t>(y - 2) * kFrameWidth + x]) >= 128;
        pattern += decoded;
        // The low bit of the mask marks the highlight. Every wrong pixel is counted, but just the
        // first five are printed, so a shifted picture does not flood the log.
        if (decoded != (mask.At(x, y) & 1) && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
    // Two empty pictures would agree as well, so the match counts only if there is a pattern.
    EXPECT_GT(pattern, 1000);  // the button boxes are there
  }
}

TEST_F(VobBuilderTest, FirstPlayPageIsTenVobusOfFifteenPicturesWithoutSubpictures) {
  const int firstPlay = setup.AddPage(TitleMenu, 0);
  // Ten VOBUs of 15 pictures at 29.97 a second last 5.005 s, which is the display time set here.
  project().pages[firstPlay].firstPlay = static_cast<int32_t>(0x80000004u);  // display time 5 s
  setup.AddPage(TitleMenu, 0);
  MenuLayout layout;
  ASSERT_EQ(BuildMenus(layout), kVobOk);

  const std::string vob = setup.Output("VIDEO_TS.VOB");
  std::string problem;
  const auto packs = ReadPacks(vob, &problem);
  EXPECT_EQ(problem, "");
  std::vector<uint32_t> vobuStarts;
  bool subpicture = false;
  for (uint32_t s = 0; s < layout.pages[0].endSector; ++s) {
    if (packs[s].IsNavPack()) vobuStarts.push_back(s);
    subpicture = subpicture || packs[s].Has(0xBD20);
  }
  ASSERT_EQ(vobuStarts.size(), 10u);
  EXPECT_EQ(vobuStarts[0], 0u);
  // In a page of several VOBUs this is the start of the tenth, not of the page.
  EXPECT_EQ(layout.pages[0].lastVobuSector, vobuStarts.back());
  EXPECT_FALSE(subpicture);
  // The still page after it keeps its subpicture.
  EXPECT_TRUE(packs[layout.pages[0].endSector].IsNavPack());
  bool stillSubpicture = false;
  for (uint32_t s = layout.pages[0].endSector; s < layout.pages[1].endSector; ++s)
    stillSubpicture = stillSubpicture || packs[s].Has(0xBD20);
  EXPECT_TRUE(stillSubpicture);

  // 150 pictures for the first-play page and one for the still page: 151.
  EXPECT_EQ(FrameCount(vob), 10 * 15 + 1);
  EXPECT_EQ(DecoderErrors(vob), "");
  // Ten GOPs for the first-play page and one for the still page.
  EXPECT_EQ(ui.pumps, 11);  // once per GOP
}

TEST_F(VobBuilderTest, OnlyTitleSetsOneAndThreeWriteTheirMenuVobs) {
  setup.AddPage(TitleSet, 0);
  // Index 2 is title set 3. The chapter page added next belongs to the same set, so it goes into
  // the same VOB and not a new one.
  setup.AddPage(TitleSet, 2);
  setup.AddPage(TitleSet, 2, KindChapter);
  MenuLayout layout;
  ASSERT_EQ(BuildMenus(layout), kVobOk);
  EXPECT_EQ(layout.highestDomain, 3);
  EXPECT_FALSE(std::filesystem::exists(setup.Output("VIDEO_TS.VOB")));
  EXPECT_FALSE(std::filesystem::exists(setup.Output("VTS_02_0.VOB")));
  EXPECT_EQ(layout.domains[1].firstPage, 0);
  EXPECT_EQ(layout.domains[1].pageCount, 1);
  EXPECT_EQ(layout.domains[3].firstPage, 1);
  EXPECT_EQ(layout.domains[3].pageCount, 2);
  // Title set 2 lies below the highest domain but has no pages, so its entry stays empty and no
  // file is written.
  EXPECT_EQ(layout.domains[2].pageCount, 0);
  EXPECT_EQ(FileSize(setup.Output("VTS_01_0.VOB")), 2048u * layout.domains[1].totalSectors);
  EXPECT_EQ(FileSize(setup.Output("VTS_03_0.VOB")), 2048u * layout.domains[3].totalSectors);
  // Sectors count from the start of each file.
  EXPECT_EQ(layout.pages[1].lastVobuSector, 0u);
  EXPECT_EQ(layout.pages[2].lastVobuSector, layout.pages[1].endSector);
  EXPECT_EQ(layout.pages[2].endSector, layout.domains[3].totalSectors);
}

// A title-set index outside 0..98 (a damaged project file) is taken as
// title set 99 for every page that holds it: the pages share one file
// rather than each page truncating the file of the one before.
TEST_F(VobBuilderTest, PagesWithAnOutOfRangeTitleSetShareOneFile) {
  // The index is overwritten after AddPage has made a valid page, so only the title set is
  // damaged.
  for (int i = 0; i < 2; ++i) project().pages[setup.AddPage(TitleSet, 0)].vtsIndex = 150;
  MenuLayout layout;
  ASSERT_EQ(BuildMenus(layout), kVobOk);
  EXPECT_EQ(layout.highestDomain, 99);
  EXPECT_EQ(layout.domains[99].firstPage, 0);
  EXPECT_EQ(layout.domains[99].pageCount, 2);
  EXPECT_EQ(layout.pages[1].lastVobuSector, layout.pages[0].endSector);
  // Had the second page truncated the file, it would hold that page alone and be shorter than its
  // end sector says.
  EXPECT_EQ(FileSize(setup.Output("VTS_99_0.VOB")), 2048u * layout.pages[1].endSector);
}

TEST_F(VobBuilderTest, MainFeatureOfTenVobusWithTwoPicturesIsCellsOfFourFourAndTwo) {
  SetMainFeature(10, 4, kPictureSource | kBlue);
  const std::string list =
      setup.WriteList({setup.WriteSolidPicture("red.bmp", kRed), setup.WriteSolidPicture("green.bmp", kGreen)});
  TitleLayout layout;
  ASSERT_EQ(BuildMain(list, layout), kVobOk);

  const std::string vob = setup.Output("VTS_01_1.VOB");
  std::string problem;
  const auto packs = ReadPacks(vob, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(layout.totalSectors, packs.size());
  ASSERT_EQ(layout.vobus.size(), 10u);
  // Cells are numbered from 1. All ten VOBUs belong to VOB 1, so the cell number is what tells
  // them apart.
  const std::vector<int> cellOf = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
  for (std::size_t v = 0; v < 10; ++v) {
    EXPECT_EQ(layout.vobus[v].cellNumber, cellOf[v]) << v;
    EXPECT_EQ(layout.vobus[v].vobNumber, 1);
    ASSERT_LT(layout.vobus[v].startSector, packs.size());
    EXPECT_TRUE(packs[layout.vobus[v].startSector].IsNavPack()) << v;
    if (v > 0) {
      EXPECT_LT(layout.vobus[v - 1].startSector, layout.vobus[v].startSector);
    }
  }
  struct CellWant {
    std::size_t firstVobu, lastVobu;
    int cellFlag, seconds;
  };
  // The flag 2 stands on the first cell only. Four VOBUs of half a second make 2 seconds, and the
  // last cell's two make 1.
  const CellWant want[] = {{0, 3, 2, 2}, {4, 7, 0, 2}, {8, 9, 0, 1}};
  ASSERT_EQ(layout.cells.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c + 1);
    const TitleLayout::Cell& cell = layout.cells[c];
    EXPECT_EQ(cell.firstSector, layout.vobus[want[c].firstVobu].startSector);
    EXPECT_EQ(cell.lastVobuSector, layout.vobus[want[c].lastVobu].startSector);
    // lastSector is the cell's own last sector, so it is one less than the start of the next cell,
    // or than the file's total for the last one.
    const uint32_t next = c < 2 ? layout.cells[c + 1].firstSector : layout.totalSectors;
    EXPECT_EQ(cell.lastSector, next - 1);
    EXPECT_EQ(cell.cellFlag, want[c].cellFlag);
    EXPECT_EQ(cell.programStart, 1);
    EXPECT_EQ(cell.hours * 3600 + cell.minutes * 60 + cell.seconds, want[c].seconds);
    EXPECT_EQ(cell.milliseconds, 0);
  }
  // The second entry is the start of the seventh VOBU, three seconds in, with the top bit set
  // above the sector number.
  EXPECT_EQ(layout.timeMap, (std::vector<uint32_t>{0, 0x80000000u | layout.vobus[6].startSector}));

  // Which picture each cell shows: the two listed, then the plain colour.
  const auto colours = MiddleColours(vob, {0, 60, 120});
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_TRUE(CloseColour(colours[0], kRed)) << std::hex << colours[0];
  EXPECT_TRUE(CloseColour(colours[1], kGreen)) << std::hex << colours[1];
  EXPECT_TRUE(CloseColour(colours[2], kBlue)) << std::hex << colours[2];
  EXPECT_EQ(setup.record.mainFeatureProgress.current, 10);
  EXPECT_DOUBLE_EQ(ui.fractions.back(), 1.0);
}

TEST_F(VobBuilderTest, MainFeatureVobIsReadAndDecodedByFfmpeg) {
  SetMainFeature(6, 3, kPictureSource | kBlue);
  // Fine blocks in green and a fast-changing product in blue give the encoder far more to code
  // than a plain picture would. Six VOBUs at three per picture make this the first cell and plain
  // blue the second.
  const std::string list = setup.WriteList({setup.WritePicture("detail.bmp", 720, 480, [](int x, int y) {
    return static_cast<uint32_t>(((x / 9) ^ (y / 7)) * 37 & 0xFF) << 8 | static_cast<uint32_t>(x * y & 0xFF);
  })});
  TitleLayout layout;
  ASSERT_EQ(BuildMain(list, layout), kVobOk);
  const std::string vob = setup.Output("VTS_01_1.VOB");
  std::string problem;
  const auto packs = ReadPacks(vob, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(std::count_if(packs.begin(), packs.end(), [](const PackContents& p) { return p.IsNavPack(); }), 6);
  EXPECT_EQ(Streams(vob), (std::vector<std::string>{"0x1bf dvd_nav_packet", "0x1e0 mpeg2video"}));
  EXPECT_EQ(FrameCount(vob), 6 * 15);  // 15 pictures per VOBU
  EXPECT_EQ(DecoderErrors(vob), "");
}

// Comment lines and empty lines take no VOBU slot; "END" ends the title
// whatever mainFeatureLength asks for.
TEST_F(VobBuilderTest, ListCommentsAreSkippedAndEndStopsTheTitle) {
  SetMainFeature(20, 4, kPictureSource | kBlue);
  const std::string first = setup.WriteSolidPicture("first.bmp", kRed);
  const std::string second = setup.WriteSolidPicture("second.bmp", kGreen);
  // The end word is taken in either case.
  for (const char* end : {"END", "End"}) {
    SCOPED_TRACE(end);
    // setup.trace owns the object; the raw pointer is kept to read the recorded lines and stays
    // valid until the next reset.
    RecordingTrace* trace = new RecordingTrace;
    setup.trace.reset(trace);
    const std::string list = setup.WriteList({"; the pictures of the slideshow", "", first, end, second});
    TitleLayout layout;
    ASSERT_EQ(BuildMain(list, layout), kVobOk);
    // 20 VOBUs are asked for, but one picture of four comes before the end word, so the title
    // stops at four and is not filled up with blue.
    EXPECT_EQ(layout.vobus.size(), 4u);
    ASSERT_EQ(layout.cells.size(), 1u);
    EXPECT_EQ(layout.cells[0].seconds, 2);
    EXPECT_EQ(FileSize(setup.Output("VTS_01_1.VOB")), 2048u * layout.totalSectors);
    std::vector<std::string> reads;
    for (const std::string& line : trace->lines)
      if (line.find(" Read.") != std::string::npos) reads.push_back(line);
    // The number counts pictures and not list lines: first.bmp is third in the list but reads as
    // 001. The picture after the end word is not loaded.
    EXPECT_EQ(reads, (std::vector<std::string>{"001: " + first + " Read.\n"}));
  }
  setup.trace.reset();
}

TEST_F(VobBuilderTest, MakeSourceListCountsAtMost99WhileListingAll) {
  std::filesystem::create_directory(setup.folder.File("pictures"));
  // Starting at 1000 gives all names four digits, so sorting by name equals sorting by number. The
  // files are empty, so listing must not depend on reading them.
  for (int i = 0; i < 150; ++i) std::ofstream(setup.folder.File("pictures/P" + std::to_string(1000 + i) + ".bmp"));
  const std::string folder = setup.folder.Dos("pictures") + "\\";
  EXPECT_EQ(MakeSourceList(setup.host, folder, 0), 99);
  std::istringstream lines(ReadText(setup.host.SideFile(kFileListName)));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_EQ(line, folder + "P" + std::to_string(1000 + count) + ".bmp");
  EXPECT_EQ(count, 150);
}

// The codes of the failures that need no full disk: a missing list, a
// picture the loader refuses (100 + its code), a file that cannot be created.
TEST_F(VobBuilderTest, FailuresGiveTheirCodes) {
  const std::string missing = setup.folder.Dos("missing.bmp");
  const std::string notBmp = setup.folder.Dos("not.bmp");
  // Long enough for the loader to read whole headers, so it is refused for its content and not for
  // being short.
  std::ofstream(setup.folder.File("not.bmp")) << "no picture here, only text of some length for the headers";
  const int page = setup.AddPage(TitleMenu, 0);
  project().pages[page].background = static_cast<int32_t>(kPictureSource);

  MenuLayout menus;
  SetFieldText(project().pages[page].backgroundPath, missing);
  EXPECT_EQ(BuildMenus(menus), int{kVobPictureBase} + kPictureMissing);
  // The page number stays at the page that failed, counted from 1.
  EXPECT_EQ(menus.currentPageNumber, 1);
  SetFieldText(project().pages[page].backgroundPath, notBmp);
  EXPECT_EQ(BuildMenus(menus), int{kVobPictureBase} + kPictureNotBmp);

  TitleLayout title;
  SetMainFeature(4, 2, kPictureSource);
  EXPECT_EQ(BuildMain(setup.folder.File("no-such.lst"), title), kVobListCannotOpen);
  EXPECT_EQ(BuildMain(setup.WriteList({notBmp}), title), int{kVobPictureBase} + kPictureNotBmp);
  // The picture is refused before its first VOBU is entered in the layout.
  EXPECT_TRUE(title.vobus.empty());

  SetFieldText(project().workOutputFolder, setup.folder.Dos("no-such-folder") + "\\");
  // The background still names the file that is no BMP, so this code also shows that the VOB is
  // created before the page's picture is loaded.
  EXPECT_EQ(BuildMenus(menus), kVobCannotCreate);
  // The name is recorded even though the file could not be created.
  EXPECT_EQ(setup.record.lastVobName, std::string(FieldText(project().workOutputFolder)) + "VIDEO_TS.VOB");
  EXPECT_EQ(BuildMain(setup.WriteList({missing}), title), kVobCannotCreate);
  EXPECT_EQ(setup.record.lastVobName, std::string(FieldText(project().workOutputFolder)) + "VTS_01_1.VOB");
}

// A VOB file that the file system does not take in full is 203, wherever
// it is cut: the file-size limit of the process stands in for a full disk.
TEST_F(VobBuilderTest, FileCutShortByTheFileSystemIsAShortWrite) {
  const std::string detail = setup.WritePicture("detail.bmp", 720, 480, [](int x, int y) {
    return static_cast<uint32_t>((x * x + y * 7) & 0xFF) << 16 | static_cast<uint32_t>((x ^ y) & 0xFF);
  });
  const int page = setup.AddPage(TitleMenu, 0);
  project().pages[page].background = static_cast<int32_t>(kPictureSource);
  SetFieldText(project().pages[page].backgroundPath, detail);
  SetMainFeature(1, 3, kPictureSource | kBlue);
  const std::string list = setup.WriteList({detail});
  MenuLayout menus;
  TitleLayout title;
  // Full builds come first, to learn the sizes from which the limits below are taken.
  ASSERT_EQ(BuildMenus(menus), kVobOk);
  ASSERT_EQ(BuildMain(list, title), kVobOk);
  const std::uintmax_t menuSize = FileSize(setup.Output("VIDEO_TS.VOB"));
  const std::uintmax_t mainSize = FileSize(setup.Output("VTS_01_1.VOB"));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write crosses the limit; ignored, the write
  // fails with an error that the builders can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered, so it can be raised again without privileges. It is put back
  // right after the build, before the test framework writes any output.
  auto withLimit = [&](std::uintmax_t bytes, auto&& build) {
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int code = build();
    setrlimit(RLIMIT_FSIZE, &saved);
    return code;
  };
  // One byte less cuts into the last sector; the others drop one, two and three whole sectors.
  for (std::uintmax_t missing : {1u, 2048u, 4096u, 6144u}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(withLimit(menuSize - missing, [&] { return BuildMenus(menus); }), kVobShortWrite);
    EXPECT_EQ(withLimit(mainSize - missing, [&] { return BuildMain(list, title); }), kVobShortWrite);
  }
  // Signal handling belongs to the whole process, so later tests get back what was there.
  std::signal(SIGXFSZ, previousHandler);
}

// Stopping is seen between GOPs; what was written stays.
TEST_F(VobBuilderTest, StopRequestGives300AndKeepsWhatWasWritten) {
  for (int page = 0; page < 3; ++page) setup.AddPage(TitleMenu, 0);
  SetMainFeature(10, 4, kBlue);
  {
    RecordingBuildHost stopping(3);  // the third pump sees the request
    MenuLayout layout;
    EXPECT_EQ(BuildMenus(layout, stopping), kVobAborted);
    // Stopped on the third page before it was written, so the layout counts two pages while the
    // page number already says 3.
    EXPECT_EQ(layout.currentPageNumber, 3);
    EXPECT_EQ(layout.domains[0].pageCount, 2);
    EXPECT_GT(layout.pages[1].endSector, 0u);
    EXPECT_EQ(FileSize(setup.Output("VIDEO_TS.VOB")), 2048u * layout.pages[1].endSector);
  }
  {
    RecordingBuildHost stopping(4);
    TitleLayout layout;
    // The source is plain blue without the picture bit, so no list is needed and an empty path
    // does.
    EXPECT_EQ(BuildMain("", layout, stopping), kVobAborted);
    // The fourth pump sees the request, which leaves the three VOBUs finished before it.
    EXPECT_EQ(layout.vobus.size(), 3u);
    EXPECT_GT(layout.totalSectors, 0u);
    EXPECT_EQ(FileSize(setup.Output("VTS_01_1.VOB")), 2048u * layout.totalSectors);
    // The stop falls between VOBUs, so the file left behind still consists of whole, readable
    // packs.
    std::string problem;
    ReadPacks(setup.Output("VTS_01_1.VOB"), &problem);
    EXPECT_EQ(problem, "");
  }
}

// The whole program, with the debug-log marker in its folder: the builders'
// own lines of DEBUG.TXT, in order.
TEST(VobBuilderTrace, BuildWritesTheBuildersLinesToDebugTxt) {
  VobBuildSetup setup;
  Project& project = *setup.project;
  const int page = setup.AddPage(TitleMenu, 0);
  const std::string background = setup.WriteSolidPicture("menu.bmp", kGreen);
  project.pages[page].background = static_cast<int32_t>(kPictureSource);
  SetFieldText(project.pages[page].backgroundPath, background);
  std::filesystem::create_directory(setup.folder.File("in"));
  setup.WriteSolidPicture("in/A.BMP", kRed);
  setup.WriteSolidPicture("in/B.BMP", kBlue);
  SetFieldText(project.inputFolder, setup.folder.Dos("in"));
  project.mainFeatureSource = static_cast<int32_t>(kPictureSource);
  // Four half-seconds at two per picture use both files, giving reads 001 and 002.
  project.mainFeatureLength = 4;
  project.chapterInterval = 2;
  project.sourceListMode = 0;
  const std::string projectFile = setup.folder.File("trace.prj");
  ASSERT_EQ(WriteProjectFile(project, projectFile), 0);
  // The empty marker file has to be there before the program starts; its presence is what turns
  // the log on.
  std::ofstream(setup.folder.File(kDebugMarkerFileName));

  // Runs the built program as its own process, so the project passes through its file and the log
  // through the disk.
  auto run = RunCommand(std::string(BRAMBLING_EXE) + " build " + ShellQuote(projectFile) + " --output " +
                        ShellQuote(setup.folder.File("out")) + " --yes --home " + ShellQuote(setup.folder.path()));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::istringstream log(ReadText(setup.folder.File(kDebugLogFileName)));
  std::vector<std::string> lines;
  // The log also holds lines from other parts of the program; only the builders' three kinds are
  // kept, in their order.
  for (std::string line; std::getline(log, line);)
    if (line.rfind("Type=", 0) == 0 || line.rfind("CapPageNum=", 0) == 0 || line.find(" Read") != std::string::npos)
      lines.push_back(line);
  const std::string in = setup.folder.Dos("in") + "\\";
  ASSERT_EQ(lines.size(), 5u) << ReadText(setup.folder.File(kDebugLogFileName));
  EXPECT_EQ(lines[0].rfind("Type=0, PageNo=0, VmgVtsNo=0, VtsNo=", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "(Menu).");
  EXPECT_EQ(lines[1], "001: " + background + " Read(Menu).");
  ASSERT_EQ(lines[2].rfind("CapPageNum=", 0), 0u);
  // "CapPageNum=" is 11 characters long, so the number starts there.
  EXPECT_GE(std::atoi(lines[2].c_str() + 11), 1) << lines[2];  // the page's subpicture packs
  EXPECT_EQ(lines[3], "001: " + in + "A.BMP Read.");
  EXPECT_EQ(lines[4], "002: " + in + "B.BMP Read.");
}

}  // namespace
}  // namespace brambling
