// A film that already is DVD MPEG-2, as `ffmpeg -target ntsc-dvd` writes it
// (open GOPs of 18 pictures after the first), multiplexed again without
// decoding: the video elementary stream is the film's own bytes, the
// chapters start at the GOPs nearest their marks with broken_link set, the
// title passes the replay of the system target decoder model, ffprobe reads
// it and libdvdnav starts every chapter at its cell. A film that only says
// it is DVD MPEG-2 is encoded, so is one the model cannot hold, and so is
// every film when --reencode asks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "film_codec/remux.h"
#include "model/project.h"
#include "model/project_file.h"
#include "mux/finished_title_mux.h"
#include "mux/video_elementary_stream.h"
#include "nav/button_command.h"
#include "support/driver_discs.h"
#include "support/dvd_player.h"
#include "support/film_fixtures.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using film_codec::ChapterGops;
using film_codec::RemuxGop;
using test::CommandResult;
using test::DvdDomain;
using test::DvdPlayer;
using test::DvdState;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr int64_t kFrame = 3003;
constexpr int kPictures = 120;  // four seconds
// ffmpeg's DVD target: GOPs of 18 pictures; the marks 1.3 s and 2.5 s
// (pictures 39 and 75) lie nearest the GOPs at pictures 36 and 72.
const std::vector<int64_t> kChapterFrames = {0, 36, 72};

std::string Exe() { return BRAMBLING_EXE; }
std::string Helper() { return BRAMBLING_FILM_HELPER; }

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

film::TitleStreams ReadTitle(const std::string& folder) {
  film::TitleStreams title;
  std::string error;
  EXPECT_TRUE(film::ReadTitleStreams(folder + "/title.json", title, error)) << error;
  return title;
}

// `brambling-film encode FILM --out OUT OPTIONS`.
CommandResult HelperEncode(const std::string& film, const std::string& out, const std::string& options = "") {
  return RunCommand(ShellQuote(Helper()) + " encode " + ShellQuote(film) + " --out " + ShellQuote(out) + options);
}

// `brambling build PROJECT --finished OPTIONS --output DISC` with its home.
CommandResult BuildFinished(const std::string& project, const std::string& home, const std::string& disc,
                            const std::string& options = "") {
  return RunCommand(Exe() + " build " + ShellQuote(project) + " --finished" + options + " --home " + ShellQuote(home) +
                    " --output " + ShellQuote(disc));
}

// The helper's title of a film it is to copy as it stands.
void CopiedTitle(const std::string& film, const std::string& out, film::TitleStreams& title) {
  const CommandResult run = HelperEncode(film, out);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  title = ReadTitle(out);
  ASSERT_TRUE(title.remultiplexed) << title.notRemultiplexedBecause;
}

// The title multiplexed into folder/VTS_01_1.VOB and replayed by the
// checker (not ok, with the multiplexer's error, when it cannot be written).
test::SystemTargetReport MultiplexAndCheck(const film::TitleStreams& title, const test::TempFolder& folder,
                                           FinishedTitleLayout& layout) {
  std::string error;
  if (WriteFinishedTitleVobs(title, folder.path(), 1, layout, {}, error) != FinishedMuxStatus::Done) {
    test::SystemTargetReport failed;
    failed.ok = false;
    failed.violation = error;
    return failed;
  }
  return test::CheckSystemTargetModel({folder.File("VTS_01_1.VOB")});
}

void MakeFilm(const std::string& arguments, const std::string& path) {
  const CommandResult made = RunCommand("ffmpeg -nostdin -v error -y " + arguments + " " + ShellQuote(path));
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

TEST(RemuxChapterGops, MarksGoToTheNearestFreeGopStartTheLaterOnATie) {
  std::vector<RemuxGop> gops;
  for (int g = 0; g < 6; ++g) gops.push_back({g * 18, g * 36, 36, g == 0, false});
  const struct {
    const char* what;
    std::vector<int64_t> marks;
    std::vector<std::size_t> gops;
  } cases[] = {
      {"no marks", {}, {0}},
      {"the title's start", {0}, {0}},
      {"nearer the later GOP", {30 * kFrame}, {0, 2}},
      {"nearer the earlier GOP", {26 * kFrame}, {0, 1}},
      {"halfway: the later", {27 * kFrame}, {0, 2}},
      {"near the start: the GOP after the first", {4 * kFrame}, {0, 1}},
      {"marks nearest one GOP, unsorted: the next ones", {20 * kFrame, 17 * kFrame, 40 * kFrame}, {0, 1, 2, 3}},
      {"past the last GOP's start", {200 * kFrame}, {0, 5}},
      {"more marks than GOPs at the end", {190 * kFrame, 195 * kFrame, 200 * kFrame}, {0, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChapterGops(gops, c.marks), c.gops) << c.what;
  EXPECT_EQ(ChapterGops({}, {kFrame}), std::vector<std::size_t>{0});
}

// The DVD film chosen for title set 1 with two chapter marks, its root menu
// with a button per chapter; the disc built with `build --finished`. The
// helper is also run on its own, so its streams can be read.
class FilmRemux : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new TempFolder;
    fs::create_directories(*temp_ / "home");
    MakeFilm(
        "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=4 -f lavfi -i sine=frequency=440:duration=4 "
        "-target ntsc-dvd -aspect 16:9 -ac 2 -shortest",
        Film());
    MakeFilm("-i " + ShellQuote(Film()) + " -map 0:v -c copy -f mpeg2video", *temp_ / "source.m2v");
    helper_ = new CommandResult(HelperEncode(Film(), *temp_ / "title", " --chapters 117117,225225"));

    auto project = test::NewDriverProject();
    project->firstPlaySetting = 1;  // title set 1's root menu
    test::AppendPage(*project, TitleSet, 0, KindRoot,
                     {{PlayVtsChapter, 0, 0}, {PlayVtsChapter, 0, 1}, {PlayVtsChapter, 0, 2}});
    CompileButtonCommands(*project);
    ASSERT_EQ(WriteProjectFile(*project, Project()), kProjectFileOk);
    const CommandResult chosen = RunCommand(Exe() + " titles " + ShellQuote(Project()) + Home() + " --vts 1 --video " +
                                            ShellQuote(Film()) + " --chapters 0:01.3,0:02.5");
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    build_ = new CommandResult(BuildFinished(Project(), *temp_ / "home", Disc()));
  }
  static void TearDownTestSuite() {
    delete build_;
    delete helper_;
    delete temp_;
  }
  void SetUp() override {
    ASSERT_EQ(helper_->exitCode, 0) << helper_->err;
    ASSERT_EQ(build_->exitCode, 0) << build_->err;
  }

  static std::string Film() { return *temp_ / "dvd.mpg"; }
  static std::string Project() { return *temp_ / "remux.prj"; }
  static std::string Disc() { return *temp_ / "out/VIDEO_TS"; }
  static std::string Home() { return " --home " + ShellQuote(*temp_ / "home"); }
  static std::string Vob() { return Disc() + "/VTS_01_1.VOB"; }

  static TempFolder* temp_;
  static CommandResult* helper_;
  static CommandResult* build_;
};
TempFolder* FilmRemux::temp_ = nullptr;
CommandResult* FilmRemux::helper_ = nullptr;
CommandResult* FilmRemux::build_ = nullptr;

TEST_F(FilmRemux, TheVideoIsTheFilmsOwnBytesSaveTheBrokenLinksAtTheChapters) {
  const film::TitleStreams title = ReadTitle(*temp_ / "title");
  EXPECT_TRUE(title.remultiplexed);
  EXPECT_EQ(title.video.frameCount, kPictures);
  EXPECT_EQ(title.video.fieldCount, 2 * kPictures);
  EXPECT_EQ(title.durationTicks, kPictures * kFrame);
  EXPECT_EQ(title.video.aspect, film::DisplayAspect::Wide16x9);
  EXPECT_EQ(title.video.maxBitRate, 9000000);  // the sequence headers' bit_rate
  EXPECT_EQ(title.chapterFrames, kChapterFrames);
  ASSERT_EQ(title.audio.size(), 1u);
  EXPECT_EQ(title.audio[0].bitRate, 448000);  // the film's AC-3, passed through

  const std::vector<test::GopFacts> source = test::ReadGops(*temp_ / "source.m2v");
  const std::vector<test::GopFacts> copied = test::ReadGops(*temp_ / "title/video.m2v");
  ASSERT_EQ(copied.size(), source.size());
  ASSERT_GT(source.size(), 5u);
  EXPECT_TRUE(source[0].closed);
  for (std::size_t g = 0; g < source.size(); ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(copied[g].firstPicture, source[g].firstPicture);
    EXPECT_FALSE(source[g].brokenLink);
    if (g > 0) {
      EXPECT_FALSE(source[g].closed) << "ffmpeg's DVD target opens its GOPs";
    }
    const bool chapter =
        std::find(kChapterFrames.begin(), kChapterFrames.end(), source[g].firstPicture) != kChapterFrames.end();
    EXPECT_EQ(copied[g].brokenLink, chapter && g > 0);
  }
  // Byte for byte the same, but for broken_link (0x20 of a GOP header's
  // fourth byte) in the two chapter GOPs.
  const std::vector<uint8_t> a = ReadAll(*temp_ / "source.m2v");
  const std::vector<uint8_t> b = ReadAll(*temp_ / "title/video.m2v");
  ASSERT_EQ(a.size(), b.size());
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    differing.push_back(i);
    EXPECT_EQ(a[i] ^ b[i], 0x20) << "byte " << i;
    ASSERT_GE(i, 7u);
    EXPECT_EQ(b[i - 4], 0xB8) << "byte " << i << " is not in a GOP header";
  }
  EXPECT_EQ(differing.size(), 2u);
}

TEST_F(FilmRemux, TheBuildSaysSoAndItsTitlePassesTheModelAndFfprobe) {
  EXPECT_NE(build_->err.find("title set 1: the film's DVD MPEG-2 is multiplexed as it stands (no encoding)"),
            std::string::npos)
      << build_->err;
  const test::SystemTargetReport report = test::CheckSystemTargetModel({Vob()});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, kPictures);
  ASSERT_EQ(report.audioFrames.size(), 1u);

  const nlohmann::json probe = test::ProbeWithFfprobe(Vob());
  bool video = false, audio = false;
  for (const auto& stream : probe["streams"]) {
    if (stream["codec_name"] == "mpeg2video") {
      video = true;
      EXPECT_EQ(stream["width"], 720);
      EXPECT_EQ(stream["height"], 480);
      EXPECT_EQ(stream["r_frame_rate"], "30000/1001");
      EXPECT_EQ(stream["display_aspect_ratio"], "16:9");
    }
    if (stream["codec_name"] == "ac3") {
      audio = true;
      EXPECT_EQ(stream["sample_rate"], "48000");
    }
  }
  EXPECT_TRUE(video && audio) << probe.dump();
  EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 4.0, 0.05);
  // Every picture decodes, the chapters' leading B pictures included
  // (played through, the GOP before is there).
  const CommandResult decoded =
      RunCommand("ffmpeg -v error -i " + ShellQuote(Vob()) + " -map 0:v -fps_mode passthrough -f framemd5 -");
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_EQ(decoded.err, "");
}

TEST_F(FilmRemux, EachChapterCellOpensWithItsGopTheTimeMapHoldsAndLibdvdnavStartsItThere) {
  const test::SystemTargetReport report = test::CheckSystemTargetModel({Vob()});
  ASSERT_TRUE(report.ok) << report.violation;
  test::DvdReadFolder dvd(Disc());
  ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  EXPECT_EQ(test::CheckTimeMap(report, vts->vts_tmapt), "");
  const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
  ASSERT_EQ(pgc->nr_of_cells, kChapterFrames.size());
  std::vector<uint32_t> cellSectors;
  for (std::size_t c = 0; c < kChapterFrames.size(); ++c) {
    SCOPED_TRACE(c);
    const uint32_t sector = pgc->cell_playback[c].first_sector;
    cellSectors.push_back(sector);
    auto vobu = std::find_if(report.vobus.begin(), report.vobus.end(),
                             [&](const test::CheckedVobu& v) { return v.sector == sector; });
    ASSERT_NE(vobu, report.vobus.end()) << "cell " << c << " does not open a VOBU";
    EXPECT_EQ(vobu->startPts - report.vobus.front().startPts, kChapterFrames[c] * kFrame);
    EXPECT_EQ(vobu->cellId, static_cast<int>(c + 1));
  }
  for (int chapter = 1; chapter <= 3; ++chapter) {
    SCOPED_TRACE(chapter);
    DvdPlayer player;
    std::string error;
    ASSERT_TRUE(player.Open(Disc(), &error)) << error;
    const DvdState menu = player.Run();
    ASSERT_EQ(menu.domain, DvdDomain::TitleSetMenu) << test::DescribeState(menu);
    const DvdState s = player.Press(chapter);
    ASSERT_TRUE(s.ok) << test::DescribeState(s);
    EXPECT_EQ(s.domain, DvdDomain::Title) << test::DescribeState(s);
    EXPECT_EQ(s.part, chapter) << test::DescribeState(s);
    EXPECT_EQ(s.navSector, cellSectors[static_cast<std::size_t>(chapter - 1)]) << test::DescribeState(s);
  }
}

TEST_F(FilmRemux, ReencodeMakesTheHelperAndTheBuildEncodeIt) {
  const CommandResult helper = HelperEncode(Film(), *temp_ / "encoded", " --chapters 117117 --reencode");
  ASSERT_EQ(helper.exitCode, 0) << helper.err;
  const film::TitleStreams title = ReadTitle(*temp_ / "encoded");
  EXPECT_FALSE(title.remultiplexed);
  EXPECT_EQ(title.notRemultiplexedBecause, "");
  // Our encoder's closed GOPs of 15, one starting at the mark (picture 39).
  const std::vector<test::GopFacts> gops = test::ReadGops(*temp_ / "encoded/video.m2v");
  ASSERT_GT(gops.size(), 3u);
  for (const test::GopFacts& gop : gops) EXPECT_TRUE(gop.closed) << gop.firstPicture;
  EXPECT_EQ(title.chapterFrames, (std::vector<int64_t>{0, 39}));

  const std::string disc = *temp_ / "reencoded/VIDEO_TS";
  const CommandResult build = BuildFinished(Project(), *temp_ / "home", disc, " --reencode");
  ASSERT_EQ(build.exitCode, 0) << build.err;
  EXPECT_EQ(build.err.find("as it stands"), std::string::npos) << build.err;
  const test::SystemTargetReport report = test::CheckSystemTargetModel({disc + "/VTS_01_1.VOB"});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, kPictures);

  // A title asked for at 4:3 of this 16:9 film is boxed by the encoder.
  ASSERT_EQ(HelperEncode(Film(), *temp_ / "asked43", " --aspect 4:3").exitCode, 0);
  const film::TitleStreams boxed = ReadTitle(*temp_ / "asked43");
  EXPECT_FALSE(boxed.remultiplexed);
  EXPECT_EQ(boxed.video.aspect, film::DisplayAspect::Standard4x3);
  EXPECT_EQ(boxed.notRemultiplexedBecause, Film() + ": the title is asked for at another aspect than the film's");

  // A disc too small for the film as it stands, large enough for it encoded.
  const std::string small = *temp_ / "small/VIDEO_TS";
  const CommandResult fitted = BuildFinished(Project(), *temp_ / "home", small, " --size 6500000");
  ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
  EXPECT_NE(fitted.err.find("the films that are DVD MPEG-2 already do not fit the disc as they stand; they are "
                            "encoded\n"),
            std::string::npos)
      << fitted.err;
  EXPECT_EQ(fitted.err.find("multiplexed as it stands"), std::string::npos) << fitted.err;
  uint64_t bytes = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(small)) bytes += file.file_size();
  EXPECT_LE(bytes, 6500000u);

  const CommandResult usage = RunCommand(Exe() + " build " + ShellQuote(Project()) + " --reencode" + Home());
  EXPECT_EQ(usage.exitCode, 2) << usage.err;
}

// Films that say they are DVD MPEG-2 (the probe's codec, size, rate,
// profile and level) but are not, all through: the helper encodes them and
// says why.
TEST(FilmRemuxRefused, AFilmThatIsNotWhatItSaysIsEncoded) {
  TempFolder temp;
  const std::string picture = "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=2 ";
  const std::string sound = "-f lavfi -i sine=frequency=440:duration=2 ";
  MakeFilm(picture + sound + "-target ntsc-dvd -aspect 4:3 -g 40", temp / "long_gops.mpg");
  MakeFilm(picture + sound + "-target ntsc-dvd", temp / "square.mpg");
  // Two DVD films one after the other, the second at 704 x 480.
  MakeFilm(picture + sound + "-target ntsc-dvd -aspect 4:3", temp / "first.mpg");
  MakeFilm(picture + sound + "-target ntsc-dvd -aspect 4:3 -s 704x480", temp / "second.mpg");
  {
    std::ofstream joined(temp / "joined.mpg", std::ios::binary);
    for (const char* part : {"first.mpg", "second.mpg"}) {
      const std::vector<uint8_t> bytes = ReadAll(temp / part);
      joined.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  const struct {
    const char* film;
    const char* because;
  } cases[] = {
      {"long_gops.mpg", "a GOP of 80 fields at picture 0"},
      {"square.mpg", "aspect_ratio_information 1"},
      {"joined.mpg", "a sequence of 704 x 480, frame_rate_code 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.film);
    const std::string out = temp / (std::string(c.film) + ".title");
    const CommandResult run = HelperEncode(temp / c.film, out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const film::TitleStreams title = ReadTitle(out);
    EXPECT_FALSE(title.remultiplexed);
    EXPECT_EQ(title.notRemultiplexedBecause, (temp / c.film) + ": " + c.because);
    for (const test::GopFacts& gop : test::ReadGops(out + "/video.m2v")) EXPECT_TRUE(gop.closed) << gop.firstPicture;
  }
  // A film that is not DVD MPEG-2 by its probe is encoded without a word.
  const std::string out = temp / "h264.title";
  const CommandResult run = HelperEncode(test::MadeFilm("standard43.mp4"), out);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const film::TitleStreams title = ReadTitle(out);
  EXPECT_FALSE(title.remultiplexed);
  EXPECT_EQ(title.notRemultiplexedBecause, "");
}

// A DVD film whose video and four AC-3 streams together pass the mux rate:
// the scheduler cannot fit it, the build says so and encodes the title
// (its peak rate then leaves room for the audio).
TEST(FilmRemuxFallBack, AFilmTheModelCannotHoldIsEncodedInstead) {
  TempFolder temp;
  fs::create_directories(temp / "home");
  MakeFilm(
      "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
      "-map 0:v -map 1:a -map 1:a -map 1:a -map 1:a -vf noise=alls=60:allf=t -target ntsc-dvd -aspect 16:9 "
      "-b:v 8.9M -minrate 8.5M",
      temp / "fat.mpg");
  auto project = test::NewDriverProject();
  const std::string prj = temp / "fat.prj";
  ASSERT_EQ(WriteProjectFile(*project, prj), kProjectFileOk);
  const std::string home = " --home " + ShellQuote(temp / "home");
  const CommandResult chosen =
      RunCommand(Exe() + " titles " + ShellQuote(prj) + home + " --vts 1 --video " + ShellQuote(temp / "fat.mpg"));
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  const std::string disc = temp / "out/VIDEO_TS";
  const CommandResult build = BuildFinished(prj, temp / "home", disc);
  ASSERT_EQ(build.exitCode, 0) << build.err;
  EXPECT_NE(build.err.find("title set 1: the film's own MPEG-2 cannot be multiplexed as it stands (the streams do "
                           "not fit the mux rate of 10.08 Mbit/s"),
            std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find("); encoding it instead\n"), std::string::npos) << build.err;
  const test::SystemTargetReport report = test::CheckSystemTargetModel({disc + "/VTS_01_1.VOB"});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 60);
  EXPECT_EQ(report.audioFrames.size(), 4u);
}

// A DVD film cut by stream copy at its second GOP opens with an open GOP:
// its two leading B pictures predict from a picture the title does not
// have. The first GOP gets broken_link; the title keeps every picture's
// time (the leading B pictures first), passes the model and lasts as long
// as its pictures.
TEST(FilmRemuxOpenStart, ATitleThatOpensWithAnOpenGopGetsBrokenLink) {
  TempFolder temp;
  MakeFilm(
      "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=3 -f lavfi -i sine=frequency=440:duration=3 "
      "-target ntsc-dvd -aspect 16:9 -ac 2 -shortest",
      temp / "whole.mpg");
  MakeFilm("-ss 0.7 -i " + ShellQuote(temp / "whole.mpg") + " -c copy -f dvd", temp / "cut.mpg");
  const std::string out = temp / "title";
  film::TitleStreams title;
  ASSERT_NO_FATAL_FAILURE(CopiedTitle(temp / "cut.mpg", out, title));
  const std::vector<test::GopFacts> gops = test::ReadGops(out + "/video.m2v");
  ASSERT_GT(gops.size(), 2u);
  EXPECT_FALSE(gops[0].closed);
  EXPECT_TRUE(gops[0].brokenLink);
  for (std::size_t g = 1; g < gops.size(); ++g) EXPECT_FALSE(gops[g].brokenLink) << g;
  EXPECT_EQ(title.video.frameCount % 18, 0) << "whole GOPs of 18";
  ASSERT_EQ(title.audio.size(), 1u);
  EXPECT_LE(std::abs(title.audio[0].startOffsetTicks), kFrame);

  test::TempFolder vobs;
  FinishedTitleLayout layout;
  const test::SystemTargetReport report = MultiplexAndCheck(title, vobs, layout);
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, title.video.frameCount);
  EXPECT_EQ(layout.durationTicks, title.video.frameCount * kFrame);
  const nlohmann::json probe = test::ProbeWithFfprobe(vobs.File("VTS_01_1.VOB"));
  EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()),
              static_cast<double>(title.video.frameCount) * 1001 / 30000, 0.05);
}

// A DVD film with 16-bit LPCM: the samples are copied as they stand (not
// encoded to AC-3), multiplexed as LPCM, and decode from the title's VOB
// to the film's own samples.
TEST(FilmRemuxLpcm, SixteenBitLpcmIsCopiedSampleForSample) {
  TempFolder temp;
  MakeFilm(
      "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
      "-target ntsc-dvd -aspect 16:9 -c:a pcm_s16be -ac 2",
      temp / "lpcm.mpg");
  const std::string out = temp / "title";
  film::TitleStreams title;
  ASSERT_NO_FATAL_FAILURE(CopiedTitle(temp / "lpcm.mpg", out, title));
  ASSERT_EQ(title.audio.size(), 1u);
  EXPECT_EQ(title.audio[0].coding, film::AudioCoding::Lpcm);
  EXPECT_EQ(title.audio[0].channels, 2);
  EXPECT_EQ(title.audio[0].bitRate, 1536000);
  const std::vector<uint8_t> copied = ReadAll(title.audio[0].file);
  // As long as the pictures: 60 frames of 1,601.6 samples, rounded up.
  EXPECT_EQ(copied.size(), 96096u * 4);
  MakeFilm("-i " + ShellQuote(temp / "lpcm.mpg") + " -map 0:a -f s16be", temp / "source.pcm");
  const std::vector<uint8_t> source = ReadAll(temp / "source.pcm");
  const std::size_t common = std::min(source.size(), copied.size());
  ASSERT_GT(common, 90000u * 4);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(common), copied.begin()));

  test::TempFolder vobs;
  FinishedTitleLayout layout;
  const test::SystemTargetReport report = MultiplexAndCheck(title, vobs, layout);
  ASSERT_TRUE(report.ok) << report.violation;
  const std::string vob = vobs.File("VTS_01_1.VOB");
  MakeFilm("-i " + ShellQuote(vob) + " -map 0:a -f s16be", temp / "muxed.pcm");
  const std::vector<uint8_t> muxed = ReadAll(temp / "muxed.pcm");
  EXPECT_EQ(muxed, copied);
}

// A film on a DVD shown by soft pulldown: 23.976 pictures with
// repeat_first_field, which libav averages to less than 29.97 (its fields
// at 59.94). Made by our own encoder from a 23.976 film and put into a
// program stream by ffmpeg; copied as it stands, every flag kept, its
// length the fields' (five for two pictures).
TEST(FilmRemuxSoftPulldown, AFilmShownByPulldownIsCopiedWithItsFlags) {
  TempFolder temp;
  ASSERT_EQ(HelperEncode(test::MadeFilm("film23976.mkv"), temp / "coded").exitCode, 0);  // 48 pictures
  MakeFilm("-i " + ShellQuote(temp / "coded/video.m2v") + " -i " + ShellQuote(temp / "coded/audio_0.ac3") +
               " -c copy -f dvd",
           temp / "soft.mpg");
  const std::string out = temp / "title";
  film::TitleStreams title;
  ASSERT_NO_FATAL_FAILURE(CopiedTitle(temp / "soft.mpg", out, title));
  EXPECT_EQ(title.video.frameCount, 48);
  EXPECT_EQ(title.video.fieldCount, 120);
  EXPECT_EQ(title.durationTicks, 120 * kFrame / 2);
  EXPECT_EQ(ReadAll(out + "/video.m2v"), ReadAll(temp / "coded/video.m2v"));

  test::TempFolder vobs;
  FinishedTitleLayout layout;
  const test::SystemTargetReport report = MultiplexAndCheck(title, vobs, layout);
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 48);
  EXPECT_EQ(layout.durationTicks, 120 * kFrame / 2);
}

// Our multiplexer's reader of the copied stream: broken_link read from the
// GOP headers (a chapter may start there), and a stream whose sequence
// headers change the picture size refused at the header that does.
TEST(FilmRemuxReader, BrokenLinksOpenGopsAndASizeChangeIsRefused) {
  TempFolder temp;
  const std::string encode = " -c:v mpeg2video -g 18 -bf 2 -b:v 2M -maxrate 9M -bufsize 1835008 -f mpeg2video";
  MakeFilm("-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=1" + encode, temp / "a.m2v");
  MakeFilm("-f lavfi -i testsrc2=size=704x480:rate=30000/1001:duration=1" + encode, temp / "b.m2v");
  std::vector<uint8_t> bytes = ReadAll(temp / "a.m2v");
  const std::vector<test::GopFacts> gops = test::ReadGops(temp / "a.m2v");
  ASSERT_GE(gops.size(), 2u);
  ASSERT_FALSE(gops[1].closed);
  // broken_link of the second GOP header.
  std::size_t header = 0;
  for (std::size_t i = 0, seen = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB8 && ++seen == 2) header = i;
  ASSERT_GT(header, 0u);
  VideoElementaryStream es;
  std::string error;
  ASSERT_TRUE(ReadVideoElementaryStream(bytes, es, error)) << error;
  auto second = [&] {
    int seen = 0;
    for (const VideoAccessUnit& u : es.units)
      if (u.gopStart && ++seen == 2) return u;
    return VideoAccessUnit{};
  };
  EXPECT_FALSE(second().opensGopIndependently());
  bytes[header + 7] |= 0x20;
  ASSERT_TRUE(ReadVideoElementaryStream(bytes, es, error)) << error;
  EXPECT_TRUE(second().brokenLink);
  EXPECT_TRUE(second().opensGopIndependently());

  const std::vector<uint8_t> other = ReadAll(temp / "b.m2v");
  const bool ended = bytes.size() > 4 && bytes[bytes.size() - 4] == 0 && bytes[bytes.size() - 1] == 0xB7;
  const std::size_t end = bytes.size() - (ended ? 4 : 0);  // before a's sequence end code
  std::vector<uint8_t> joined(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  joined.insert(joined.end(), other.begin(), other.end());
  EXPECT_FALSE(ReadVideoElementaryStream(joined, es, error));
  EXPECT_EQ(error, "video stream, byte " + std::to_string(end) +
                       ": a sequence header changes the picture size, aspect or rate");
}

}  // namespace
}  // namespace brambling
