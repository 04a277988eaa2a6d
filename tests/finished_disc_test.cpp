// The finished disc end to end: three films (an H.264 MP4 at 29.97 with two
// audio streams, a DVD MPEG-2 film, a 25 fps film) chosen with `brambling
// titles`, built with `brambling build --finished --iso`, and read back by
// programs we did not write: libdvdnav plays from the title menu to every
// chapter, ffprobe and ffmpeg read and decode each title, libdvdread and
// lsdvd read the information files, isoinfo the image; the suite's own
// checker replays the system target decoder model on every title VOB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr int64_t kFrame = 3003;

struct SourceFilm {
  const char* name;
  const char* make;  // ffmpeg arguments after the inputs' names
  const char* chapters;
  int audioStreams;
  int64_t durationTicks;           // as made
  std::vector<int> chapterStarts;  // seconds
};

const SourceFilm kFilms[] = {
    {"h264.mp4",
     "-f lavfi -i testsrc2=size=640x360:rate=30000/1001:duration=4 -f lavfi -i sine=frequency=440:duration=4 "
     "-f lavfi -i sine=frequency=660:duration=4 -map 0 -map 1 -map 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 "
     "-metadata:s:a:0 language=eng -metadata:s:a:1 language=jpn -shortest",
     "0:02",
     2,
     120 * kFrame,
     {0, 2}},
    {"dvd.mpg",
     // Exactly 90 pictures: -shortest cut the video at 89 or 90 as the
     // muxer happened to interleave.
     "-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=4 -f lavfi -i sine=frequency=300:duration=3.003 "
     "-target ntsc-dvd -aspect 16:9 -frames:v 90",
     "0:01,0:02",
     1,
     90 * kFrame,
     {0, 1, 2}},
    {"pal.mp4",
     "-f lavfi -i smptebars=size=352x288:rate=25:duration=3 -f lavfi -i sine=frequency=500:duration=3 "
     "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest",
     "",
     1,
     270000,
     {0}},
};
constexpr int kTitles = 3;

std::string Exe() { return BRAMBLING_EXE; }

class FinishedDiscTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new TempFolder;
    fs::create_directories(*temp_ / "home");
    for (const SourceFilm& f : kFilms) {
      const CommandResult made =
          RunCommand("ffmpeg -nostdin -v error -y " + std::string(f.make) + " " + ShellQuote(*temp_ / f.name));
      ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // A title menu with a button to each title and to the root menus of
    // title sets 1 and 2, whose buttons start their chapters.
    auto project = test::NewDriverProject();
    test::AppendPage(*project, TitleMenu, 0, KindRoot,
                     {{PlayTitle, 0}, {PlayTitle, 1}, {PlayTitle, 2}, {RootMenu, 0}, {RootMenu, 1}});
    test::AppendPage(*project, TitleSet, 0, KindRoot, {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}});
    test::AppendPage(*project, TitleSet, 1, KindRoot,
                     {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}, {PlayVtsChapter, 0, 2}});
    ASSERT_EQ(WriteProjectFile(*project, Project()), kProjectFileOk);
    for (int v = 0; v < kTitles; ++v) {
      std::string line = Exe() + " titles " + ShellQuote(Project()) + " --home " + ShellQuote(*temp_ / "home") +
                         " --vts " + std::to_string(v + 1) + " --video " + ShellQuote(*temp_ / kFilms[v].name);
      if (*kFilms[v].chapters) line += " --chapters " + std::string(kFilms[v].chapters);
      const CommandResult chosen = RunCommand(line);
      ASSERT_EQ(chosen.exitCode, 0) << line << "\n" << chosen.err;
    }
    build_ = new CommandResult(RunCommand(Exe() + " build " + ShellQuote(Project()) + " --finished --home " +
                                          ShellQuote(*temp_ / "home") + " --output " + ShellQuote(Disc()) + " --iso " +
                                          ShellQuote(*temp_ / "film_night.iso")));
  }
  static void TearDownTestSuite() {
    delete build_;
    delete temp_;
  }
  void SetUp() override { ASSERT_EQ(build_->exitCode, 0) << build_->err; }

  static std::string Project() { return *temp_ / "film night.prj"; }
  static std::string Disc() { return *temp_ / "out/VIDEO_TS"; }
  static std::vector<std::string> TitleVobs(int vts) {
    std::vector<std::string> files;
    for (int n = 1; n <= 9; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/VTS_%02d_%d.VOB", vts, n);
      if (fs::exists(Disc() + name)) files.push_back(Disc() + name);
    }
    return files;
  }
  static std::string ConcatenatedTitle(int vts) {
    std::string list = "concat:";
    for (const std::string& f : TitleVobs(vts)) list += (list.size() > 7 ? "|" : "") + f;
    return list;
  }

  static TempFolder* temp_;
  static CommandResult* build_;
};
TempFolder* FinishedDiscTest::temp_ = nullptr;
CommandResult* FinishedDiscTest::build_ = nullptr;

std::string Describe(const DvdState& s) {
  std::string text = "domain " + std::string(test::DomainName(s.domain)) + " title " + std::to_string(s.title) +
                     " part " + std::to_string(s.part) + " " + s.error;
  for (const std::string& line : s.log) text += "\n  " + line;
  return text;
}

TEST_F(FinishedDiscTest, ProgressNamesTheStageTheTitlePercentAndTimes) {
  // Title set 2's DVD film is read in place: it is only multiplexed.
  EXPECT_TRUE(std::regex_search(build_->err, std::regex("encoding title set 1/3 [0-9]+% elapsed [0-9:]+ remaining")))
      << build_->err;
  EXPECT_TRUE(
      std::regex_search(build_->err, std::regex("multiplexing title set 2/3 [0-9]+% elapsed [0-9:]+ remaining")))
      << build_->err;
  EXPECT_NE(build_->err.find("ISO image"), std::string::npos) << build_->err;
  EXPECT_NE(build_->out.find("output folder: " + Disc()), std::string::npos) << build_->out;
}

TEST_F(FinishedDiscTest, PlaysFromTheTitleMenuToEveryTitleAndChapter) {
  struct Case {
    std::vector<int> presses;  // from the title menu
    int title;
    int part;
  };
  const Case cases[] = {{{1}, 1, 1},    {{2}, 2, 1},    {{3}, 3, 1},    {{4, 1}, 1, 1},
                        {{4, 2}, 1, 2}, {{5, 1}, 2, 1}, {{5, 2}, 2, 2}, {{5, 3}, 2, 3}};
  for (const Case& c : cases) {
    DvdPlayer player;
    std::string error;
    ASSERT_TRUE(player.Open(Disc(), &error)) << error;
    DvdState s = player.Run();
    ASSERT_TRUE(s.ok) << Describe(s);
    ASSERT_EQ(s.domain, DvdDomain::VideoManagerMenu) << Describe(s);
    for (int button : c.presses) {
      s = player.Press(button);
      ASSERT_TRUE(s.ok) << Describe(s);
    }
    EXPECT_EQ(s.domain, DvdDomain::Title) << Describe(s);
    EXPECT_EQ(s.title, c.title) << Describe(s);
    EXPECT_EQ(s.part, c.part) << Describe(s);
  }
}

TEST_F(FinishedDiscTest, FfprobeReadsEachTitleAsDvdVideoAndSoundOfTheSourcesLength) {
  for (int v = 1; v <= kTitles; ++v) {
    const SourceFilm& film = kFilms[v - 1];
    const CommandResult probed =
        RunCommand("ffprobe -v error -show_streams -show_packets -of json " + ShellQuote(ConcatenatedTitle(v)));
    ASSERT_EQ(probed.exitCode, 0) << probed.err;
    const nlohmann::json j = nlohmann::json::parse(probed.out);
    int video = 0;
    int audio = 0;
    std::map<int, int64_t> firstPts;
    std::map<int, int64_t> endPts;
    for (const auto& s : j["streams"]) {
      if (s["codec_type"] == "video") {
        ++video;
        EXPECT_EQ(s["codec_name"], "mpeg2video") << v;
        EXPECT_EQ(s["width"], 720) << v;
        EXPECT_EQ(s["height"], 480) << v;
        EXPECT_EQ(s["r_frame_rate"], "30000/1001") << v;
      }
      if (s["codec_type"] == "audio") {
        ++audio;
        EXPECT_EQ(s["codec_name"], "ac3") << v;
        EXPECT_EQ(s["sample_rate"], "48000") << v;
      }
    }
    EXPECT_EQ(video, 1) << v;
    EXPECT_EQ(audio, film.audioStreams) << v;
    std::map<int, std::string> kinds;
    for (const auto& s : j["streams"]) kinds[s["index"].get<int>()] = s["codec_type"].get<std::string>();
    for (const auto& p : j["packets"]) {
      if (!p.contains("pts")) continue;
      const int index = p["stream_index"].get<int>();
      const int64_t pts = p["pts"].get<int64_t>();
      const int64_t duration = p.value("duration", int64_t{0});
      if (!firstPts.count(index) || pts < firstPts[index]) firstPts[index] = pts;
      endPts[index] = std::max(endPts[index], pts + duration);
    }
    int64_t videoStart = 0;
    int64_t videoEnd = 0;
    for (auto& [index, kind] : kinds)
      if (kind == "video") {
        videoStart = firstPts[index];
        videoEnd = endPts[index];
      }
    EXPECT_NEAR(static_cast<double>(videoEnd - videoStart), static_cast<double>(film.durationTicks), kFrame) << v;
    for (auto& [index, kind] : kinds)
      if (kind == "audio") EXPECT_LE(std::llabs(firstPts[index] - videoStart), kFrame) << v << " stream " << index;
    // The first audio stream decodes to sound, not silence.
    const CommandResult volume = RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(ConcatenatedTitle(v)) +
                                            " -map 0:a:0 -af volumedetect -f null - 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(volume.out, m, std::regex("mean_volume: (-?[0-9.]+) dB"))) << volume.out;
    EXPECT_GT(std::stod(m[1]), -40.0) << v;
  }
}

TEST_F(FinishedDiscTest, EveryVobKeepsTheSystemTargetDecoderModel) {
  for (int v = 1; v <= kTitles; ++v) {
    const test::SystemTargetReport report = test::CheckSystemTargetModel(TitleVobs(v));
    EXPECT_TRUE(report.ok) << "VTS " << v << ": " << report.violation;
  }
  for (const char* menu : {"VIDEO_TS.VOB", "VTS_01_0.VOB", "VTS_02_0.VOB"}) {
    const test::SystemTargetReport report = test::CheckSystemTargetModel({Disc() + "/" + menu});
    EXPECT_TRUE(report.ok) << menu << ": " << report.violation;
  }
}

TEST_F(FinishedDiscTest, EveryTitlesTimeMapPointsAtTheVobuOfEachUnit) {
  test::DvdReadFolder dvd(Disc());
  ASSERT_TRUE(dvd.opened());
  for (int v = 1; v <= kTitles; ++v) {
    const test::SystemTargetReport report = test::CheckSystemTargetModel(TitleVobs(v));
    ifo_handle_t* vts = dvd.Ifo(v);
    ASSERT_NE(vts, nullptr) << v;
    ASSERT_NE(vts->vts_tmapt, nullptr) << v;
    EXPECT_EQ(test::CheckTimeMap(report, vts->vts_tmapt), "") << v;
  }
  EXPECT_TRUE(dvd.messages().empty()) << dvd.messages().front();
}

TEST_F(FinishedDiscTest, LibdvdreadAndLsdvdReadTheTitlesAndChapters) {
  test::DvdReadFolder dvd(Disc());
  ASSERT_TRUE(dvd.opened());
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, kTitles);
  for (int t = 0; t < kTitles; ++t) EXPECT_EQ(vmg->tt_srpt->title[t].nr_of_ptts, kFilms[t].chapterStarts.size()) << t;
  const CommandResult listed = RunCommand("lsdvd -c -a " + ShellQuote(Disc()) + " 2>/dev/null");
  ASSERT_EQ(listed.exitCode, 0) << listed.out;
  EXPECT_NE(listed.out.find("Title: 01, Length: 00:00:04"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Chapters: 03"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Language: ja - Japanese"), std::string::npos) << listed.out;
}

TEST_F(FinishedDiscTest, CheckSeesTheButtonsAgainstTheFinishedDisc) {
  // Title 3 and the third chapter of title 2 exist only through the films.
  const CommandResult checked =
      RunCommand(Exe() + " check " + ShellQuote(Project()) + " --json --home " + ShellQuote(*temp_ / "home"));
  const nlohmann::json j = nlohmann::json::parse(checked.out);
  for (const auto& f : j["findings"]) EXPECT_NE(f["kind"], "missingTarget") << f.dump();
}

TEST_F(FinishedDiscTest, MediainfoReadsEveryTitleSetWithoutAWord) {
  for (int v = 1; v <= kTitles; ++v) {
    char name[32];
    std::snprintf(name, sizeof name, "/VTS_%02d_0.IFO", v);
    const CommandResult read = RunCommand("mediainfo " + ShellQuote(Disc() + name));
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.err, "") << v;
    EXPECT_TRUE(std::regex_search(read.out, std::regex("Format +: DVD Video"))) << read.out;
    EXPECT_TRUE(std::regex_search(read.out, std::regex("Format +: MPEG Video"))) << read.out;
    EXPECT_TRUE(std::regex_search(read.out, std::regex("Width +: 720 pixels"))) << read.out;
    EXPECT_TRUE(std::regex_search(read.out, std::regex("Frame rate +: 29.970"))) << read.out;
    std::ptrdiff_t ac3 = 0;
    const std::regex ac3Format("Format +: AC-3");
    for (std::sregex_iterator it(read.out.begin(), read.out.end(), ac3Format), end; it != end; ++it) ++ac3;
    EXPECT_EQ(ac3, kFilms[v - 1].audioStreams) << read.out;
  }
}

// HandBrake's scan drops an audio stream it finds no bit rate for and a
// title it cannot read; on this disc it keeps every title, chapter and
// stream (its default minimum length would skip titles of seconds).
TEST_F(FinishedDiscTest, HandBrakesScanKeepsEveryTitleChapterAndAudioStream) {
  const CommandResult scan = RunCommand("HandBrakeCLI -i " + ShellQuote(Disc()) + " --scan -t 0 --min-duration 0 2>&1");
  ASSERT_EQ(scan.exitCode, 0) << scan.out;
  EXPECT_NE(scan.out.find("scan: DVD has 3 title(s)"), std::string::npos) << scan.out;
  for (const char* warning : {"removing audio", "no bitrate found", "ignoring title", "scan: unrecognized"})
    EXPECT_EQ(scan.out.find(warning), std::string::npos) << warning << "\n" << scan.out;
  for (int t = 0; t < kTitles; ++t) {
    const std::string chapters =
        "scan: title " + std::to_string(t + 1) + " has " + std::to_string(kFilms[t].chapterStarts.size()) + " chapters";
    EXPECT_NE(scan.out.find(chapters), std::string::npos) << chapters << "\n" << scan.out;
  }
  std::ptrdiff_t audio = 0;
  const std::regex ac3("scan: audio 0x8[0-7]bd: ac3, rate=48000Hz, bitrate=[1-9]");
  for (std::sregex_iterator it(scan.out.begin(), scan.out.end(), ac3), end; it != end; ++it) ++audio;
  EXPECT_EQ(audio, kFilms[0].audioStreams + kFilms[1].audioStreams + kFilms[2].audioStreams) << scan.out;
}

TEST_F(FinishedDiscTest, TheImageHoldsVideoTsInDvdVideoOrderUnderTheProjectsName) {
  const std::string iso = *temp_ / "film_night.iso";
  const CommandResult described = RunCommand("isoinfo -d -i " + ShellQuote(iso));
  ASSERT_EQ(described.exitCode, 0) << described.err;
  EXPECT_NE(described.out.find("Volume id: FILM_NIGHT"), std::string::npos) << described.out;
  // UDF 1.02 beside ISO 9660: the NSR02 descriptor in the volume recognition area.
  const std::vector<uint8_t> head = [&] {
    std::ifstream in(iso, std::ios::binary);
    std::vector<uint8_t> bytes(64 * 1024);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }();
  EXPECT_NE(std::search(head.begin(), head.end(), std::begin("NSR02"), std::end("NSR02") - 1), head.end());
  const CommandResult listed = RunCommand("isoinfo -l -i " + ShellQuote(iso));
  ASSERT_EQ(listed.exitCode, 0);
  std::map<std::string, long> extent;
  const std::regex line("\\[ *([0-9]+) [0-9]+\\]  ([A-Z0-9_]+\\.[A-Z]+);1");
  for (std::sregex_iterator it(listed.out.begin(), listed.out.end(), line), end; it != end; ++it)
    extent[(*it)[2]] = std::stol((*it)[1]);
  const std::vector<std::string> order = {
      "VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_0.BUP",
      "VTS_02_0.IFO", "VTS_02_0.VOB", "VTS_02_1.VOB", "VTS_02_0.BUP", "VTS_03_0.IFO", "VTS_03_1.VOB", "VTS_03_0.BUP"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_TRUE(extent.count(order[i])) << order[i] << "\n" << listed.out;
    if (i > 0) EXPECT_LT(extent[order[i - 1]], extent[order[i]]) << order[i];
  }
  EXPECT_EQ(extent.size(), order.size()) << listed.out;
}

TEST(FinishedProgram, TheMainProgramLinksNoFilmLibrary) {
  const CommandResult needed = RunCommand("readelf -d " + ShellQuote(Exe()));
  ASSERT_EQ(needed.exitCode, 0);
  ASSERT_NE(needed.out.find("NEEDED"), std::string::npos);
  for (const char* library : {"libavformat", "libavcodec", "libavfilter", "libswscale", "libswresample", "libavutil"})
    EXPECT_EQ(needed.out.find(library), std::string::npos) << library << "\n" << needed.out;
}

}  // namespace
}  // namespace brambling
