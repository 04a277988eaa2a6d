// The finished disc's menus: the menu builder's pages in studio range,
// re-timed so that they pass the system target decoder model, with the
// still headers decoders expect and the same sectors as the intermediate disc's menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>

#include "base/sjis.h"
#include "model/project.h"
#include "mux/finished_menu_vob.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/vob_build_fixtures.h"

namespace brambling {
namespace {

using test::RunCommand;
using test::ShellQuote;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FinishedMenus : public ::testing::Test {
 protected:
  // Two title-menu pages (a detailed picture, black) and a white root menu of title set 1.
  void AddPages() {
    Project& project = *setup.project;
    setup.AddDetailedPicturePage();
    const int black = setup.AddPage(TitleMenu, 0);
    project.pages[black].background = 0x000000;
    const int white = setup.AddPage(TitleSet, 0);
    project.pages[white].background = 0xFFFFFF;
  }

  int Build(MenuProfile profile, MenuLayout& layout) {
    CompileButtonCommands(*setup.project);
    VobBuilders builders(setup.host, setup.trace.get(), setup.record, ui, loader);
    builders.SetMenuProfile(profile);
    return builders.BuildMenuVobs(*setup.project, layout);
  }

  // The most frequent luma value of every decoded picture of a VOB (the
  // flat background; edges of the items ring a few steps either way).
  std::vector<int> BackgroundLuma(const std::string& vob) {
    const std::string raw = setup.folder.File("frames.yuv");
    const test::CommandResult run = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(vob) +
                                               " -map 0:v -pix_fmt yuv420p -f rawvideo -y " + ShellQuote(raw));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> luma = ReadAll(raw);
    std::vector<int> modes;
    // yuv420p frames: the luma plane, then the two chroma planes.
    const std::size_t frame = 720 * 480;
    for (std::size_t at = 0; at + frame * 3 / 2 <= luma.size(); at += frame * 3 / 2) {
      std::array<int, 256> count{};
      for (std::size_t i = at; i < at + frame; ++i) ++count[luma[i]];
      modes.push_back(static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin()));
    }
    return modes;
  }

  // Subpicture units spuunmux (dvdauthor) finds in a VOB: its script's
  // <spu> entries (the highlight's pattern contrast is 0, so it draws no
  // picture of them).
  int SubpictureCount(const std::string& vob) {
    const test::CommandResult spu =
        RunCommand("cd " + ShellQuote(setup.folder.path()) + " && rm -f sp.xml && spuunmux -o sp " + ShellQuote(vob) +
                   " >/dev/null 2>&1 && grep -o '<spu ' sp.xml | wc -l");
    return spu.exitCode == 0 ? std::atoi(spu.out.c_str()) : -1;
  }

  test::VobBuildSetup setup;
  test::RecordingBuildHost ui;
  PictureLoader loader{setup.host, nullptr};
};

TEST_F(FinishedMenus, MenusPassTheModelWithTheIntermediateDiscsSectors) {
  AddPages();
  MenuLayout intermediate;
  ASSERT_EQ(Build(MenuProfile::Intermediate, intermediate), kVobOk);
  const std::vector<uint8_t> intermediateTitleMenu = ReadAll(setup.Output("VIDEO_TS.VOB"));
  std::map<std::string, int> intermediateSubpictures;
  for (const char* name : {"VIDEO_TS.VOB", "VTS_01_0.VOB"})
    intermediateSubpictures[name] = SubpictureCount(setup.Output(name));
  // The intermediate menus are outside the model: the SCR runs faster than the mux rate.
  const test::SystemTargetReport before = test::CheckSystemTargetModel(intermediateTitleMenu);
  EXPECT_FALSE(before.ok);
  EXPECT_EQ(before.field, "SCR") << before.violation;

  MenuLayout finished;
  ASSERT_EQ(Build(MenuProfile::Finished, finished), kVobOk);
  std::string error;
  ASSERT_TRUE(RetimeFinishedMenuVobs(finished, setup.folder.File("out"), error)) << error;
  // The layout the builder recorded holds for the re-timed files (the
  // pages code to other sizes in studio range, so it is the finished
  // build's own).
  EXPECT_EQ(finished.domains[0].pageCount, 2);
  EXPECT_EQ(finished.domains[1].pageCount, 1);
  EXPECT_EQ(finished.domains[0].totalSectors * 2048, ReadAll(setup.Output("VIDEO_TS.VOB")).size());
  EXPECT_EQ(finished.domains[1].totalSectors * 2048, ReadAll(setup.Output("VTS_01_0.VOB")).size());
  for (const char* name : {"VIDEO_TS.VOB", "VTS_01_0.VOB"}) {
    SCOPED_TRACE(name);
    const std::string vob = setup.Output(name);
    const test::SystemTargetReport report = test::CheckSystemTargetModel(ReadAll(vob));
    EXPECT_TRUE(report.ok) << report.violation;
    EXPECT_GT(report.pictures, 0);
    // Picture, subpicture and highlight start together with the VOBU.
    const std::vector<uint8_t> bytes = ReadAll(vob);
    int64_t vobuStart = -1;
    int stamped = 0;
    for (std::size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
      const uint8_t* p = bytes.data() + at;
      auto be32 = [](const uint8_t* q) {
        return int64_t{q[0]} << 24 | int64_t{q[1]} << 16 | int64_t{q[2]} << 8 | q[3];
      };
      auto pts = [](const uint8_t* q) {
        return (int64_t{(q[0] >> 1) & 7} << 30) | (int64_t{q[1]} << 22) | (int64_t{q[2] >> 1} << 15) |
               (int64_t{q[3]} << 7) | (q[4] >> 1);
      };
      if (p[17] == 0xBB) {
        vobuStart = be32(p + 45 + 12);
        EXPECT_EQ(be32(p + 45 + 96 + 2), vobuStart) << "hli_s_ptm, sector " << at / 2048;
      } else if ((p[17] == 0xE0 || p[17] == 0xBD) && (p[21] & 0x80)) {
        EXPECT_EQ(pts(p + 23), vobuStart) << "PTS of stream " << int(p[17]) << ", sector " << at / 2048;
        ++stamped;
      }
    }
    EXPECT_GE(stamped, 2);
    // spuunmux (dvdauthor) finds every page's highlight (in the intermediate
    // menus it finds none).
    EXPECT_EQ(intermediateSubpictures[name], 0);
    EXPECT_EQ(SubpictureCount(vob), finished.domains[name[1] == 'I' ? 0 : 1].pageCount);
    // ffmpeg finds nothing to say (no "invalid DC quantizer").
    const test::CommandResult decode =
        RunCommand("ffmpeg -nostdin -v warning -i " + ShellQuote(vob) + " -map 0:v -f null - 2>&1");
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.out, "");
  }
}

TEST_F(FinishedMenus, StillHeadersCarryDcMatrixEightAndTemporalReferenceZero) {
  AddPages();
  MenuLayout layout;
  ASSERT_EQ(Build(MenuProfile::Finished, layout), kVobOk);
  std::string error;
  ASSERT_TRUE(RetimeFinishedMenuVobs(layout, setup.folder.File("out"), error)) << error;
  const std::string es = setup.folder.File("menu.m2v");
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(setup.Output("VIDEO_TS.VOB")) +
                       " -map 0:v -c copy -f mpeg2video -y " + ShellQuote(es))
                .exitCode,
            0);
  const std::vector<uint8_t> bytes = ReadAll(es);
  int sequences = 0, pictures = 0;
  for (std::size_t i = 0; i + 12 < bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    if (bytes[i + 3] == 0xB3) {
      ++sequences;
      ASSERT_TRUE(bytes[i + 11] & 0x02) << "load_intra_quantiser_matrix";
      EXPECT_EQ(((bytes[i + 11] & 0x01) << 7) | (bytes[i + 12] >> 1), 8) << "intra_quantiser_matrix[0]";
    } else if (bytes[i + 3] == 0x00) {
      ++pictures;
      EXPECT_EQ((bytes[i + 4] << 2) | (bytes[i + 5] >> 6), 0) << "temporal_reference";
    }
  }
  EXPECT_EQ(sequences, 2);
  EXPECT_EQ(pictures, 2);
}

TEST_F(FinishedMenus, SamplesAreInStudioRange) {
  AddPages();
  MenuLayout layout;
  ASSERT_EQ(Build(MenuProfile::Intermediate, layout), kVobOk);
  const std::vector<int> full = BackgroundLuma(setup.Output("VTS_01_0.VOB"));
  const std::vector<int> fullTitle = BackgroundLuma(setup.Output("VIDEO_TS.VOB"));
  ASSERT_EQ(Build(MenuProfile::Finished, layout), kVobOk);
  const std::vector<int> studio = BackgroundLuma(setup.Output("VTS_01_0.VOB"));
  const std::vector<int> studioTitle = BackgroundLuma(setup.Output("VIDEO_TS.VOB"));
  // The white page: 255 in full range, 235 in studio range; the black page 0 and 16.
  ASSERT_EQ(full.size(), 1u);
  ASSERT_EQ(studio.size(), 1u);
  EXPECT_NEAR(full[0], 255, 1);
  EXPECT_NEAR(studio[0], 235, 1);
  ASSERT_EQ(fullTitle.size(), 2u);
  ASSERT_EQ(studioTitle.size(), 2u);
  EXPECT_NEAR(fullTitle[1], 0, 1);
  EXPECT_NEAR(studioTitle[1], 16, 1);

  // The palette: black and white entries at 16 and 235 / 240.
  EXPECT_EQ(StudioRangePaletteEntry({0, 0, 0, 0}), (std::array<uint8_t, 4>{0, 16, 16, 16}));
  EXPECT_EQ(StudioRangePaletteEntry({0, 255, 255, 255}), (std::array<uint8_t, 4>{0, 235, 240, 240}));
  EXPECT_EQ(StudioRangePaletteEntry({0, 255, 128, 128}), (std::array<uint8_t, 4>{0, 235, 128, 128}));
}

TEST_F(FinishedMenus, FirstPlayPageOfManyGopsPassesTheModel) {
  const int firstPlay = setup.AddPage(TitleMenu, 0);
  setup.project->pages[firstPlay].firstPlay = static_cast<int32_t>(0x80000001u);  // shown 2 s
  setup.AddPage(TitleMenu, 0);
  MenuLayout layout;
  ASSERT_EQ(Build(MenuProfile::Finished, layout), kVobOk);
  std::string error;
  ASSERT_TRUE(RetimeFinishedMenuVobs(layout, setup.folder.File("out"), error)) << error;
  const std::string vob = setup.Output("VIDEO_TS.VOB");
  const test::SystemTargetReport report = test::CheckSystemTargetModel(ReadAll(vob));
  EXPECT_TRUE(report.ok) << report.violation;
  EXPECT_GT(report.vobus.size(), 2u);
  EXPECT_GT(report.pictures, 15);
  // The First Play page's VOBUs follow one another without a gap.
  for (std::size_t v = 1; v + 1 < report.vobus.size(); ++v)
    EXPECT_EQ(report.vobus[v].startPts, report.vobus[v - 1].endPts) << v;
  const test::CommandResult decode =
      RunCommand("ffmpeg -nostdin -v warning -i " + ShellQuote(vob) + " -map 0:v -f null - 2>&1");
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.out, "");
}

TEST_F(FinishedMenus, ForeignBytesAreRefusedWithThePlace) {
  std::vector<uint8_t> bytes(2048 * 2, 0);
  std::string error;
  EXPECT_FALSE(RetimeFinishedMenuVob(bytes, error));
  EXPECT_NE(error.find("sector 0"), std::string::npos) << error;
  bytes.resize(100);
  EXPECT_FALSE(RetimeFinishedMenuVob(bytes, error));
  EXPECT_NE(error.find("whole number of sectors"), std::string::npos) << error;
}

}  // namespace
}  // namespace brambling
