// A title encoded in segments on worker threads: where segments begin, the
// VBV replay that decides whether a segment is kept, and end to end through
// the film helper and the whole finished build: the same bytes with any
// number of workers, closed GOPs with their sequence headers and time codes
// at every seam, the buffer kept at the peak rate across the seams (checked
// with a replay of our own here, from the stream's start codes), the
// pulldown flags of a 23.976 film running on across its seams, and a disc
// that our checker of the system target decoder model passes and libdvdnav
// plays from the first VOBU to the last.
#include <gtest/gtest.h>

#include <dvdnav/dvdnav.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/segment_encoder.h"
#include "model/project.h"
#include "model/project_file.h"
#include "mux/finished_title_mux.h"
#include "support/driver_discs.h"
#include "support/film_fixtures.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::film_codec {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::ShellQuote;

constexpr double kBufferBits = 224 * 1024 * 8;

// The GOP starts (GopCadence's rule: every chapter mark, else every
// gopPictures from the GOP before) of a title of `pictures`, and the
// segment starts the encoder makes of them.
std::vector<int64_t> SegmentStartsOf(int64_t pictures, const std::vector<int64_t>& marks, int gopPictures) {
  SegmentCadence cadence;
  std::vector<int64_t> starts;
  int64_t gopStart = 0;
  for (int64_t i = 0; i < pictures; ++i) {
    const bool opens = i == 0 || std::find(marks.begin(), marks.end(), i) != marks.end() || i - gopStart >= gopPictures;
    if (opens) gopStart = i;
    if (cadence.OpensSegment(i, opens)) starts.push_back(i);
  }
  return starts;
}

TEST(SegmentCadence, ASegmentOpensAtTheFirstGopStartFortyFivePicturesOnAndOnNothingElse) {
  const struct {
    const char* what;
    int64_t pictures;
    std::vector<int64_t> marks;
    int gopPictures;
    std::vector<int64_t> starts;
  } cases[] = {
      {"GOPs of 15", 200, {}, 15, {0, 45, 90, 135, 180}},
      {"a film's GOPs of 12", 150, {}, 12, {0, 48, 96, 144}},
      // A mark makes a GOP start of its own: the segment waits for the
      // first start 45 pictures on, whichever it is.
      {"a chapter at 40", 150, {40}, 15, {0, 55, 100, 145}},
      {"chapters close together", 120, {40, 44, 46}, 15, {0, 46, 91}},
      {"shorter than a segment", 44, {}, 15, {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentStartsOf(c.pictures, c.marks, c.gopPictures), c.starts) << c.what;
}

TEST(VbvReplay, APictureLargerThanTheBufferHoldsIsShortAndTheBufferFillsToItsSizeOnly) {
  const struct {
    const char* what;
    std::vector<int64_t> bits;
    double start;
    bool kept;
    int64_t shortPicture;
    double end;
  } cases[] = {
      {"nothing", {}, 500, true, -1, 500},
      // 500 - 400 + 300, - 100 + 300, - 100 + 300
      {"within", {400, 100, 100}, 500, true, -1, 800},
      {"the buffer caps the fill", {0, 0, 0, 0}, 900, true, -1, 1000},
      {"too large at once", {501}, 500, false, 0, 299},
      {"short later", {300, 300, 300, 700}, 600, false, 3, 200},
  };
  for (const auto& c : cases) {
    const VbvReplay replay = ReplayVbv(c.bits, c.start, 1000, 300);
    EXPECT_EQ(replay.kept, c.kept) << c.what;
    EXPECT_EQ(replay.shortPicture, c.shortPicture) << c.what;
    EXPECT_DOUBLE_EQ(replay.endBits, c.end) << c.what;
  }
}

// The sizes in bits of the coded pictures of an MPEG-2 video stream in
// decoding order: from a picture's start code (with the headers before it)
// to the next picture's headers.
std::vector<int64_t> PictureBits(const std::vector<uint8_t>& stream) {
  std::vector<size_t> starts;  // where each picture's bytes begin: its headers
  size_t headers = std::string::npos;
  for (size_t i = 0; i + 3 < stream.size(); ++i) {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1) continue;
    const uint8_t code = stream[i + 3];
    if ((code == 0xB3 || code == 0xB8) && headers == std::string::npos) headers = i;
    if (code == 0x00) {
      starts.push_back(headers == std::string::npos ? i : headers);
      headers = std::string::npos;
    }
  }
  std::vector<int64_t> bits;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
    bits.push_back(static_cast<int64_t>(end - starts[k]) * 8);
  }
  return bits;
}

std::string TimeCodeOf(int64_t frame) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02dc", static_cast<int>(frame / 108000),
                static_cast<int>(frame / 1800 % 60), static_cast<int>(frame / 30 % 60), static_cast<int>(frame % 30));
  return text;
}

struct Encoded {
  test::CommandResult run;
  std::string folder;
  film::TitleStreams title;
};

Encoded Encode(const test::TempFolder& temp, const std::string& film, const std::string& name,
               const std::string& options) {
  Encoded encoded;
  encoded.folder = temp / name;
  encoded.run = RunCommand(std::string(ShellQuote(BRAMBLING_FILM_HELPER)) + " encode " + ShellQuote(film) + " --out " +
                           ShellQuote(encoded.folder) + " " + options);
  std::string error;
  if (encoded.run.exitCode == 0) film::ReadTitleStreams(encoded.folder + "/title.json", encoded.title, error);
  return encoded;
}

// Every file the helper wrote, byte for byte.
void ExpectSameFiles(const std::string& a, const std::string& b, const std::string& what) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(a)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << what;
  for (const std::string& name : names) {
    ASSERT_TRUE(fs::exists(b + "/" + name)) << what << ": " << name;
    EXPECT_TRUE(test::ReadFile(a + "/" + name) == test::ReadFile(b + "/" + name)) << what << ": " << name << " differs";
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(b), fs::directory_iterator()), static_cast<long>(names.size()))
      << what;
}

TEST(FilmSegments, TheSameFilmIsTheSameBytesWithOneTwoOrFourWorkers) {
  test::TempFolder temp;
  const struct {
    const char* film;
    const char* options;
  } cases[] = {
      {"segments_720p.mp4", "--chapters 225225"},  // a mark at 2.5 s, inside the second segment
      {"segments_film.mkv", ""},                   // 23.976, shown by pulldown
      {"hd1080i.ts", ""},                          // deinterlaced (yadif in slices)
  };
  for (const auto& c : cases) {
    const std::string film = test::MadeFilm(c.film);
    const Encoded one = Encode(temp, film, std::string(c.film) + "_1", std::string(c.options) + " --jobs 1");
    ASSERT_EQ(one.run.exitCode, 0) << c.film << ": " << one.run.err;
    for (const char* jobs : {"2", "4"}) {
      const Encoded more =
          Encode(temp, film, std::string(c.film) + "_" + jobs, std::string(c.options) + " --jobs " + jobs);
      ASSERT_EQ(more.run.exitCode, 0) << c.film << ": " << more.run.err;
      ExpectSameFiles(one.folder, more.folder, std::string(c.film) + " with " + jobs + " workers");
    }
  }
}

class FilmSegmentsOfAnHdFilm : public ::testing::Test {
 protected:
  // Seven seconds of 1280 x 720 H.264 at 29.97 (210 pictures), a chapter
  // at 2.5 s (picture 75): segments from 0, 45, 90, 135 and 180.
  static void SetUpTestSuite() {
    temp_ = new test::TempFolder;
    encoded_ = new Encoded(Encode(*temp_, test::MadeFilm("segments_720p.mp4"), "title", "--chapters 225225 --jobs 3"));
  }
  static void TearDownTestSuite() {
    delete encoded_;
    delete temp_;
  }
  void SetUp() override { ASSERT_EQ(encoded_->run.exitCode, 0) << encoded_->run.err; }
  static std::string Video() { return encoded_->folder + "/video.m2v"; }

  static test::TempFolder* temp_;
  static Encoded* encoded_;
};
test::TempFolder* FilmSegmentsOfAnHdFilm::temp_ = nullptr;
Encoded* FilmSegmentsOfAnHdFilm::encoded_ = nullptr;

TEST_F(FilmSegmentsOfAnHdFilm, EverySeamIsAClosedGopWithItsSequenceHeaderAndTheTitlesTimeCode) {
  const std::vector<int64_t> seams = SegmentStartsOf(210, {75}, 15);
  ASSERT_EQ(seams, (std::vector<int64_t>{0, 45, 90, 135, 180}));
  const std::vector<test::GopFacts> gops = test::ReadGops(Video());
  std::vector<int64_t> gopStarts;
  for (const test::GopFacts& gop : gops) {
    gopStarts.push_back(gop.firstPicture);
    EXPECT_TRUE(gop.closed) << "GOP at picture " << gop.firstPicture;
    EXPECT_FALSE(gop.brokenLink) << "GOP at picture " << gop.firstPicture;
    EXPECT_TRUE(gop.sequenceHeaderBefore) << "GOP at picture " << gop.firstPicture;
    EXPECT_EQ(gop.firstPictureType, 1) << "GOP at picture " << gop.firstPicture;
  }
  for (const int64_t seam : seams)
    EXPECT_NE(std::find(gopStarts.begin(), gopStarts.end(), seam), gopStarts.end()) << "seam " << seam;
  // The time codes run on across the seams: each GOP's is its first picture.
  std::vector<std::string> expected;
  for (const int64_t start : gopStarts) expected.push_back(TimeCodeOf(start));
  EXPECT_EQ(test::GopTimeCodes(test::ReadFile(Video())), expected);
  // Nothing of an encoder's end is left between the segments.
  const std::vector<uint8_t> bytes = test::ReadFile(Video());
  for (size_t i = 0; i + 3 < bytes.size(); ++i)
    EXPECT_FALSE(bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB7)
        << "sequence_end_code at byte " << i;
}

TEST_F(FilmSegmentsOfAnHdFilm, TheJoinedStreamKeepsTheVbvBufferAtThePeakRate) {
  const std::vector<int64_t> bits = PictureBits(test::ReadFile(Video()));
  ASSERT_EQ(bits.size(), 210u);
  const double fill = static_cast<double>(encoded_->title.video.maxBitRate) * 1001 / 30000;
  double fullness = kBufferBits / 2;
  for (size_t i = 0; i < bits.size(); ++i) {
    fullness -= static_cast<double>(bits[i]);
    ASSERT_GE(fullness, 0) << "picture " << i << " (decoding order)";
    fullness = std::min(kBufferBits, fullness + fill);
  }
}

// Luma PSNR of every picture against the source scaled to 720 x 480 by the
// same scaler in its own BT.709 and changed into BT.601 by ffmpeg's own
// matrix (so that the colours match and the coding's error shows, some 44
// dB; against a reference in other colours every picture lies near 23 dB
// and a seam's dip hides): a seam's pictures are no worse than the pictures
// around them (a rate control that starts cold made the seam's I picture 6
// to 8 dB worse).
TEST_F(FilmSegmentsOfAnHdFilm, NoPictureAtASeamIsMoreThanOneAndAHalfDecibelsBelowItsNeighbours) {
  const std::string stats = temp_->File("psnr.log");
  const test::CommandResult compared = RunCommand(
      "ffmpeg -nostdin -v error -i " + ShellQuote(Video()) + " -i " + ShellQuote(test::MadeFilm("segments_720p.mp4")) +
      " -lavfi '[0:v]setpts=PTS-STARTPTS[a];[1:v]scale=720:480:flags=bicubic:in_color_matrix=bt709:in_range=limited:"
      "out_color_matrix=bt709:out_range=limited,colorspace=all=bt601-6-525:iall=bt709:fast=1,"
      "setpts=PTS-STARTPTS-0.001/TB[b];[a][b]psnr=stats_file=" +
      stats + "' -f null -");
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  std::vector<double> psnr;
  for (const std::string& line : test::OutputLines(test::ReadText(stats))) {
    const size_t at = line.find("psnr_y:");
    ASSERT_NE(at, std::string::npos) << line;
    psnr.push_back(std::stod(line.substr(at + 7)));
  }
  ASSERT_EQ(psnr.size(), 210u);
  EXPECT_GT(std::accumulate(psnr.begin(), psnr.end(), 0.0) / 210, 38);  // the colours match
  for (const int64_t seam : SegmentStartsOf(210, {75}, 15)) {
    for (int64_t i = seam; i < seam + 3; ++i) {
      double sum = 0;
      int count = 0;
      for (int64_t j = i - 7; j <= i + 7; ++j)
        if (j >= 0 && j < 210 && std::llabs(j - seam) > 2) sum += psnr[static_cast<size_t>(j)], ++count;
      EXPECT_GE(psnr[static_cast<size_t>(i)], sum / count - 1.5) << "picture " << i << " at the seam " << seam;
    }
  }
}

// A 29.97 film's pictures are I and P only, as ffprobe reads them: an I
// picture opens every GOP (at a seam, a chapter mark and every 15 pictures),
// P pictures the rest.
TEST_F(FilmSegmentsOfAnHdFilm, EveryGopIsAnIPictureAndPPictures) {
  const test::CommandResult probe = RunCommand(
      "ffprobe -v error -select_streams v -show_entries frame=pict_type -of default=nw=1:nk=1 " + ShellQuote(Video()));
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  const std::vector<std::string> types = test::OutputLines(probe.out);
  ASSERT_EQ(types.size(), 210u);
  std::vector<int64_t> intra;
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_TRUE(types[i] == "I" || types[i] == "P") << "picture " << i << ": " << types[i];
    if (types[i] == "I") intra.push_back(static_cast<int64_t>(i));
  }
  std::vector<int64_t> gopStarts;
  for (const test::GopFacts& gop : test::ReadGops(Video())) gopStarts.push_back(gop.firstPicture);
  EXPECT_EQ(intra, gopStarts);
}

TEST_F(FilmSegmentsOfAnHdFilm, FfprobeCountsEveryPictureAndTheMultiplexedTitleKeepsTheModel) {
  const nlohmann::json probe = test::ProbeWithFfprobe(Video(), true);
  const nlohmann::json& stream = probe["streams"][0];
  EXPECT_EQ(stream["codec_name"], "mpeg2video");
  EXPECT_EQ(stream["nb_read_frames"], "210");
  EXPECT_EQ(encoded_->title.video.frameCount, 210);
  EXPECT_EQ(encoded_->title.durationTicks, 210 * film::kTicksPerFrame);

  test::TempFolder vobs;
  FinishedTitleLayout layout;
  std::string error;
  ASSERT_EQ(WriteFinishedTitleVobs(encoded_->title, vobs.path(), 1, layout, {}, error), FinishedMuxStatus::Done)
      << error;
  const test::SystemTargetReport report = test::CheckSystemTargetModel({vobs.File("VTS_01_1.VOB")});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 210);
  const test::CommandResult duration = RunCommand("ffprobe -v error -show_entries format=duration -of compact=p=0 " +
                                                  ShellQuote(vobs.File("VTS_01_1.VOB")));
  const size_t at = duration.out.find("duration=");
  ASSERT_NE(at, std::string::npos) << duration.out;
  EXPECT_NEAR(std::stod(duration.out.substr(at + 9)), 210 * 1001 / 30000.0, 0.05) << duration.out;
}

TEST(FilmSegments, A23976FilmsPulldownFlagsAndTimeCodesRunOnAcrossItsSeams) {
  test::TempFolder temp;
  // Six seconds: 144 pictures in GOPs of 12, segments from 0, 48 and 96.
  const Encoded encoded = Encode(temp, test::MadeFilm("segments_film.mkv"), "film", "--jobs 2");
  ASSERT_EQ(encoded.run.exitCode, 0) << encoded.run.err;
  EXPECT_EQ(encoded.title.video.frameCount, 144);
  EXPECT_EQ(encoded.title.video.fieldCount, 360);
  const std::string video = encoded.folder + "/video.m2v";
  const test::CommandResult frames =
      RunCommand("ffprobe -v error -show_entries frame=repeat_pict,top_field_first,pict_type -of compact=p=0 " +
                 ShellQuote(video));
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  const std::vector<std::string> lines = test::OutputLines(frames.out);
  ASSERT_EQ(lines.size(), 144u);
  const int topFirst[4] = {1, 0, 0, 1};  // T B T, B T, B T B, T B
  const int repeat[4] = {1, 0, 1, 0};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("top_field_first=" + std::to_string(topFirst[i % 4])), std::string::npos) << i;
    EXPECT_NE(lines[i].find("repeat_pict=" + std::to_string(repeat[i % 4])), std::string::npos) << i;
    EXPECT_EQ(lines[i].find("pict_type=I") != std::string::npos, i % 12 == 0) << i << ": " << lines[i];
  }
  // 12 pictures are 30 fields: GOP k is shown from 29.97 frame 15 k.
  std::vector<std::string> expected;
  for (int k = 0; k < 12; ++k) expected.push_back(TimeCodeOf(15 * k));
  EXPECT_EQ(test::GopTimeCodes(test::ReadFile(video)), expected);
}

TEST(FilmSegments, PicturesNoRateCanKeepInTheBufferAreAnErrorNotABrokenStream) {
  test::TempFolder temp;
  // A segment of noise at a peak rate of 4 Mbit/s: no quantiser scale
  // makes it fit.
  const Encoded encoded =
      Encode(temp, test::MadeFilm("segments_noise.mkv"), "noise", "--video-rate 3000000 --max-rate 4000000");
  EXPECT_EQ(encoded.run.exitCode, 1);
  EXPECT_NE(encoded.run.err.find("映像を変換できません."), std::string::npos) << encoded.run.err;
  EXPECT_NE(encoded.run.err.find("do not keep the VBV buffer at the peak rate"), std::string::npos) << encoded.run.err;
  EXPECT_FALSE(fs::exists(encoded.folder + "/title.json"));
}

// The whole finished build with one worker and with four: the same disc;
// its title keeps the model, and libdvdnav plays it from its first VOBU to
// its last, each VOBU starting where the one before ended.
TEST(FilmSegmentsDisc, TheFinishedDiscIsTheSameWithOneOrFourWorkersAndPlaysAcrossTheSeams) {
  test::TempFolder temp;
  fs::create_directories(temp / "home");
  const std::string project = temp / "segments.prj";
  ASSERT_EQ(WriteProjectFile(*test::NewDriverProject(), project), kProjectFileOk);
  const std::string home = " --home " + ShellQuote(temp / "home");
  const test::CommandResult chosen =
      RunCommand(std::string(BRAMBLING_EXE) + " titles " + ShellQuote(project) + home + " --vts 1 --video " +
                 ShellQuote(test::MadeFilm("segments_720p.mp4")) + " --chapters 0:02.5");
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  for (const char* jobs : {"1", "4"}) {
    const test::CommandResult built =
        RunCommand(std::string(BRAMBLING_EXE) + " build " + ShellQuote(project) + home + " --finished --jobs " + jobs +
                   " --output " + ShellQuote(temp / ("disc" + std::string(jobs)) + "/VIDEO_TS"));
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }
  const std::string disc = temp / "disc1/VIDEO_TS";
  ExpectSameFiles(disc, temp / "disc4/VIDEO_TS", "the disc with 4 workers");
  const test::SystemTargetReport report = test::CheckSystemTargetModel({disc + "/VTS_01_1.VOB"});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 210);

  dvdnav_t* nav = nullptr;
  ASSERT_EQ(dvdnav_open(&nav, disc.c_str()), DVDNAV_STATUS_OK);
  ASSERT_EQ(dvdnav_title_play(nav, 1), DVDNAV_STATUS_OK);
  std::vector<std::pair<uint32_t, uint32_t>> times;  // each VOBU's start and end
  std::vector<uint8_t> block(2048);
  for (int i = 0; i < 100000 && times.size() < report.vobus.size(); ++i) {
    int32_t event = 0;
    int32_t length = 0;
    uint8_t* buffer = block.data();
    ASSERT_EQ(dvdnav_get_next_block(nav, buffer, &event, &length), DVDNAV_STATUS_OK) << dvdnav_err_to_string(nav);
    if (event == DVDNAV_STOP) break;
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_NAV_PACKET && dvdnav_is_domain_vts(nav)) {
      const pci_t* pci = dvdnav_get_current_nav_pci(nav);
      times.emplace_back(pci->pci_gi.vobu_s_ptm, pci->pci_gi.vobu_e_ptm);
    }
  }
  dvdnav_close(nav);
  ASSERT_EQ(times.size(), report.vobus.size());
  for (size_t k = 1; k < times.size(); ++k) EXPECT_EQ(times[k].first, times[k - 1].second) << "VOBU " << k;
  EXPECT_EQ(times.back().second - times.front().first, 210u * 3003);
}

}  // namespace
}  // namespace brambling::film_codec
