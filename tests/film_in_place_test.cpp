// A DVD program stream read in place by the main program: the title names
// the film's own packet payloads, the multiplexer writes the VOBs straight
// from them, and they are the VOBs the film helper's copy makes (the same
// bytes, where the copy adds no silence). A film the reader does not take
// is refused with the reason (and the finished build hands it to the
// helper); a hostile or cut program stream never crashes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "model/project.h"
#include "model/project_file.h"
#include "mux/finished_title_mux.h"
#include "mux/program_stream_reader.h"
#include "support/driver_discs.h"
#include "support/film_fixtures.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr int64_t kFrame = 3003;
const std::string kPicture = "-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=";
const std::string kSound = " -f lavfi -i sine=frequency=440:duration=";

std::string Exe() { return BRAMBLING_EXE; }
std::string Helper() { return BRAMBLING_FILM_HELPER; }

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void MakeFilm(const std::string& arguments, const std::string& path) {
  const CommandResult made = RunCommand("ffmpeg -nostdin -v error -y " + arguments + " " + ShellQuote(path));
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// The title the helper's copy makes of the film (its streams in out/).
void CopiedTitle(const std::string& film, const std::string& out, const std::string& options,
                 film::TitleStreams& title) {
  const CommandResult run =
      RunCommand(ShellQuote(Helper()) + " encode " + ShellQuote(film) + " --out " + ShellQuote(out) + options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string error;
  ASSERT_TRUE(film::ReadTitleStreams(out + "/title.json", title, error)) << error;
  ASSERT_TRUE(title.remultiplexed) << title.notRemultiplexedBecause;
}

// The title's VOBs as one run of sectors.
std::vector<uint8_t> Multiplexed(const film::TitleStreams& title, FinishedTitleLayout& layout,
                                 const InPlaceTitle* read = nullptr) {
  std::vector<uint8_t> sectors;
  std::string error;
  FinishedMuxHooks hooks;
  if (read) read->HandOver(hooks);
  const FinishedMuxStatus status = MultiplexFinishedTitle(
      title,
      [&](int, const uint8_t* sector) {
        sectors.insert(sectors.end(), sector, sector + 2048);
        return true;
      },
      layout, hooks, error);
  EXPECT_EQ(status, FinishedMuxStatus::Done) << error;
  return sectors;
}

// The bytes of a stream read in place.
std::vector<uint8_t> InPlaceBytes(const std::vector<uint8_t>& film, const film::StreamPieces& pieces) {
  std::vector<uint8_t> bytes;
  for (std::size_t p = 0; p < pieces.pieces.size(); ++p) {
    const int64_t end = p + 1 < pieces.pieces.size() ? pieces.pieces[p + 1].streamOffset : pieces.size;
    const auto from = film.begin() + pieces.pieces[p].fileOffset;
    bytes.insert(bytes.end(), from, from + (end - pieces.pieces[p].streamOffset));
  }
  return bytes;
}

struct SameAsTheCopy {
  const char* what;
  std::string film;  // ffmpeg's arguments
  std::string cut;   // a second ffmpeg run over the film ("" for none)
  std::vector<int64_t> chapterTicks;
  int64_t pictures;     // -1: whatever the cut leaves
  bool soundEndsFirst;  // the copy ends it with silence; read in place it ends where the film's does
  // A film cut by stream copy opens its sound with a piece of an AC-3 frame
  // that the copy counts as a frame (heard as silence), so its frames come
  // one frame late; read in place, the first whole frame is at its
  // packet's time.
  int copyFramesBefore = 0;
};

TEST(FilmInPlace, TheTitleAndItsVobsAreTheHelpersCopy) {
  const SameAsTheCopy cases[] = {
      {"ffmpeg's DVD target, AC-3, two chapters",
       kPicture + "4" + kSound + "5 -target ntsc-dvd -aspect 16:9 -ac 2",
       "",
       {117117, 225225},
       120,
       false},
      {"two AC-3 streams, 4:3",
       kPicture + "2" + kSound + "3" + kSound + "3 -map 0:v -map 1:a -map 2:a -target ntsc-dvd -aspect 4:3 -ac 2",
       "",
       {},
       60,
       false},
      {"16-bit LPCM",
       kPicture + "2" + kSound + "3 -target ntsc-dvd -aspect 16:9 -c:a pcm_s16be -ac 2",
       "",
       {30030},
       60,
       false},
      {"cut by stream copy: it opens on an open GOP and a piece of an AC-3 frame",
       kPicture + "3" + kSound + "4 -target ntsc-dvd -aspect 16:9 -ac 2",
       "-ss 0.7 -i FILM -c copy -f dvd",
       {},
       -1,
       false,
       1},
      {"AC-3 that ends before the pictures",
       kPicture + "4" + kSound + "4 -target ntsc-dvd -aspect 16:9 -ac 2 -shortest",
       "",
       {117117},
       120,
       true},
      {"LPCM that ends before the pictures",
       kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 16:9 -c:a pcm_s16be -ac 2",
       "",
       {},
       60,
       true},
  };
  for (const SameAsTheCopy& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    std::string film = temp / "film.mpg";
    MakeFilm(c.film, film);
    if (!c.cut.empty()) {
      std::string arguments = c.cut;
      arguments.replace(arguments.find("FILM"), 4, ShellQuote(film));
      MakeFilm(arguments, temp / "cut.mpg");
      film = temp / "cut.mpg";
    }
    std::string chapters;
    for (int64_t t : c.chapterTicks) chapters += (chapters.empty() ? "" : ",") + std::to_string(t);
    film::TitleStreams copied;
    ASSERT_NO_FATAL_FAILURE(
        CopiedTitle(film, temp / "copy", chapters.empty() ? "" : " --chapters " + chapters, copied));

    InPlaceRequest request;
    request.filmHostPath = film;
    request.chapterTicks = c.chapterTicks;
    std::string reason;
    const std::optional<InPlaceTitle> read = ReadInPlaceTitle(request, reason);
    ASSERT_TRUE(read) << reason;
    ASSERT_TRUE(read->video);
    const film::TitleStreams* inPlace = &read->streams;
    EXPECT_TRUE(inPlace->remultiplexed);
    EXPECT_EQ(inPlace->video.file, film);
    ASSERT_TRUE(inPlace->video.inPlace);
    if (c.pictures > 0) {
      EXPECT_EQ(inPlace->video.frameCount, c.pictures);
    }
    EXPECT_EQ(inPlace->video.frameCount, copied.video.frameCount);
    EXPECT_EQ(inPlace->video.fieldCount, copied.video.fieldCount);
    EXPECT_EQ(inPlace->video.aspect, copied.video.aspect);
    EXPECT_EQ(inPlace->video.maxBitRate, copied.video.maxBitRate);
    EXPECT_EQ(inPlace->video.bitRate, copied.video.bitRate);
    EXPECT_EQ(inPlace->durationTicks, copied.durationTicks);
    EXPECT_EQ(inPlace->chapterFrames, copied.chapterFrames);
    // The film's video as the copy has it, but for the broken_link bits the
    // multiplexer sets as it writes.
    const std::vector<uint8_t> filmBytes = ReadAll(film);
    std::vector<uint8_t> video = InPlaceBytes(filmBytes, *inPlace->video.inPlace);
    for (const int64_t gop : inPlace->video.brokenLinkGops) video[static_cast<std::size_t>(gop) + 7] |= 0x20;
    EXPECT_TRUE(video == ReadAll(temp / "copy/video.m2v")) << "the video differs from the copy's";
    ASSERT_EQ(inPlace->audio.size(), copied.audio.size());
    for (std::size_t a = 0; a < copied.audio.size(); ++a) {
      SCOPED_TRACE(a);
      EXPECT_EQ(inPlace->audio[a].coding, copied.audio[a].coding);
      EXPECT_EQ(inPlace->audio[a].channels, copied.audio[a].channels);
      EXPECT_EQ(inPlace->audio[a].lfe, copied.audio[a].lfe);
      EXPECT_EQ(inPlace->audio[a].bitRate, copied.audio[a].bitRate);
      EXPECT_EQ(inPlace->audio[a].startOffsetTicks, copied.audio[a].startOffsetTicks);
      ASSERT_TRUE(inPlace->audio[a].inPlace);
      const std::vector<uint8_t> sound = InPlaceBytes(filmBytes, *inPlace->audio[a].inPlace);
      const std::vector<uint8_t> copiedSound = ReadAll(copied.audio[a].file);
      const std::size_t skipped = static_cast<std::size_t>(c.copyFramesBefore * copied.audio[a].bitRate / 250);
      ASSERT_LE(skipped, copiedSound.size());
      const std::vector<uint8_t> copiedFrom(copiedSound.begin() + static_cast<std::ptrdiff_t>(skipped),
                                            copiedSound.end());
      if (c.soundEndsFirst) {
        ASSERT_LT(sound.size(), copiedFrom.size());
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), copiedFrom.begin())) << "the sound differs";
      } else if (c.copyFramesBefore > 0) {
        // Both as long as the title: read in place, one more frame at the end.
        ASSERT_EQ(sound.size(), copiedSound.size());
        EXPECT_TRUE(std::equal(copiedFrom.begin(), copiedFrom.end(), sound.begin())) << "the sound differs";
      } else {
        EXPECT_TRUE(sound == copiedFrom) << "the sound differs from the copy's";
      }
    }
    FinishedTitleLayout fromCopy, fromFilm;
    const std::vector<uint8_t> a = Multiplexed(copied, fromCopy);
    const std::vector<uint8_t> b = Multiplexed(*inPlace, fromFilm, &*read);
    // The reader's reading of the streams is the multiplexer's own.
    FinishedTitleLayout readAgain;
    EXPECT_TRUE(Multiplexed(*inPlace, readAgain) == b) << "the streams read again give other VOBs";
    if (!c.soundEndsFirst && c.copyFramesBefore == 0) {
      EXPECT_TRUE(a == b) << "the VOBs differ";
    }
    EXPECT_EQ(fromFilm.cells.size(), copied.chapterFrames.size());
    EXPECT_EQ(fromFilm.durationTicks, fromCopy.durationTicks);
    WriteAll(temp / "VTS_01_1.VOB", b);
    const test::SystemTargetReport report = test::CheckSystemTargetModel({temp / "VTS_01_1.VOB"});
    ASSERT_TRUE(report.ok) << report.violation;
    EXPECT_EQ(report.pictures, copied.video.frameCount);
  }
}

// A cancel request stops the reading within a few megabytes: no title and
// no reason (the build says it was cancelled).
TEST(FilmInPlace, ACancelRequestStopsTheReading) {
  TempFolder temp;
  MakeFilm(kPicture + "8" + kSound + "8 -target ntsc-dvd -aspect 16:9 -ac 2", temp / "film.mpg");
  ASSERT_GT(fs::file_size(temp / "film.mpg"), 5u << 20);
  InPlaceRequest request;
  request.filmHostPath = temp / "film.mpg";
  int asked = 0;
  request.cancelled = [&] { return ++asked > 0; };
  std::string reason = "not cleared";
  EXPECT_FALSE(ReadInPlaceTitle(request, reason));
  EXPECT_EQ(reason, "");
  EXPECT_EQ(asked, 1);
}

// Sound that starts half a second after the first picture: read in place,
// its first frame keeps its time as its start offset (the copy puts
// silent frames before it instead), and the VOB plays it there.
TEST(FilmInPlace, SoundThatStartsLateKeepsItsTime) {
  TempFolder temp;
  MakeFilm(kPicture + "3 -itsoffset 0.5" + kSound + "3 -target ntsc-dvd -aspect 16:9 -ac 2", temp / "late.mpg");
  InPlaceRequest request;
  request.filmHostPath = temp / "late.mpg";
  std::string reason;
  const std::optional<InPlaceTitle> read = ReadInPlaceTitle(request, reason);
  ASSERT_TRUE(read) << reason;
  ASSERT_EQ(read->streams.audio.size(), 1u);
  const int64_t offset = read->streams.audio[0].startOffsetTicks;
  EXPECT_NEAR(static_cast<double>(offset), 45000, 2880) << "half a second, to a frame";
  FinishedTitleLayout layout;
  WriteAll(temp / "VTS_01_1.VOB", Multiplexed(read->streams, layout, &*read));
  const test::SystemTargetReport report = test::CheckSystemTargetModel({temp / "VTS_01_1.VOB"});
  ASSERT_TRUE(report.ok) << report.violation;
  const nlohmann::json probe = test::ProbeWithFfprobe(temp / "VTS_01_1.VOB");
  double video = -1, audio = -1;
  for (const auto& stream : probe["streams"]) {
    if (stream["codec_name"] == "mpeg2video") video = std::stod(stream["start_time"].get<std::string>());
    if (stream["codec_name"] == "ac3") audio = std::stod(stream["start_time"].get<std::string>());
  }
  ASSERT_GE(video, 0);
  ASSERT_GE(audio, 0);
  EXPECT_NEAR(audio - video, static_cast<double>(offset) / 90000, 0.002);
}

// The program copied into a folder of its own beside a film helper that
// notes every run in a log and hands it on to the real one: a DVD film in
// title set 1 is built with no run of the helper at all; the H.264 film in
// title set 2 still goes to it (probed and encoded), and so does a DVD film
// cut short, which the build says (the helper copies it).
TEST(FilmInPlaceBuild, ADvdFilmStartsNoHelperAndAnotherFilmStillDoes) {
  TempFolder temp;
  fs::create_directories(temp / "bin");
  fs::create_directories(temp / "home");
  fs::copy_file(Exe(), temp / "bin/brambling");
  for (const char* module : {"bl_ext.so", "brambling-rasteriser.so"})
    fs::copy_file(fs::path(Exe()).parent_path() / module, temp / ("bin/" + std::string(module)));
  const std::string log = temp / "helper.log";
  {
    std::ofstream script(temp / "bin/brambling-film");
    script << "#!/bin/sh\necho \"$1\" >> " << ShellQuote(log) << "\nexec " << ShellQuote(Helper()) << " \"$@\"\n";
  }
  fs::permissions(temp / "bin/brambling-film", fs::perms::owner_all);
  MakeFilm(kPicture + "3" + kSound + "4 -target ntsc-dvd -aspect 16:9 -ac 2", temp / "dvd.mpg");
  MakeFilm(kPicture + "1 -c:v libx264 -preset ultrafast", temp / "h264.mp4");
  // A DVD film cut short in the middle of a packet: libav reads it, our reader does not.
  std::vector<uint8_t> cut = ReadAll(temp / "dvd.mpg");
  cut.resize(cut.size() / 2 + 1001);
  WriteAll(temp / "cut.mpg", cut);

  auto project = test::NewDriverProject();
  ASSERT_EQ(WriteProjectFile(*project, temp / "disc.prj"), kProjectFileOk);
  // Choosing the films probes them (the titles command asks the helper).
  for (const auto& [vts, film, chapters] :
       {std::tuple{1, "dvd.mpg", " --chapters 0:01.3"}, {2, "h264.mp4", ""}, {3, "cut.mpg", ""}}) {
    const CommandResult chosen = RunCommand(
        ShellQuote(temp / "bin/brambling") + " titles " + ShellQuote(temp / "disc.prj") + " --home " +
        ShellQuote(temp / "home") + " --vts " + std::to_string(vts) + " --video " + ShellQuote(temp / film) + chapters);
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  }
  fs::remove(log);

  auto build = [&](const std::string& disc) {
    return RunCommand(ShellQuote(temp / "bin/brambling") + " build " + ShellQuote(temp / "disc.prj") +
                      " --finished --home " + ShellQuote(temp / "home") + " --output " + ShellQuote(temp / disc));
  };
  const CommandResult built = build("out/VIDEO_TS");
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_NE(built.err.find("title set 1: the film's DVD MPEG-2 is multiplexed as it stands (no encoding)"),
            std::string::npos)
      << built.err;
  std::ifstream runs(log);
  const std::string helperRuns{std::istreambuf_iterator<char>(runs), std::istreambuf_iterator<char>()};
  EXPECT_EQ(helperRuns, "probe\nprobe\nencode\nencode\n") << "the helper runs only for the H.264 and the cut film";
  EXPECT_NE(built.err.find("title set 3: the film is read by the film helper (program stream, byte "),
            std::string::npos)
      << built.err;
  EXPECT_NE(built.err.find("title set 3: the film's DVD MPEG-2 is multiplexed as it stands (no encoding)"),
            std::string::npos)
      << built.err;

  const std::string vob = temp / "out/VIDEO_TS/VTS_01_1.VOB";
  const test::SystemTargetReport report = test::CheckSystemTargetModel({vob});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 90);
  const CommandResult decoded = RunCommand("ffmpeg -v error -i " + ShellQuote(vob) + " -map 0:v -map 0:a -f null -");
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.err, "");
}

// Films the reader does not take, each with its reason; none is a crash.
// (The finished build hands them to the helper.)
TEST(FilmInPlace, WhatIsNotADvdProgramStreamAsItStandsIsRefusedWithTheReason) {
  TempFolder temp;
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 16:9 -ac 2 -shortest", temp / "dvd.mpg");
  const std::vector<uint8_t> dvd = ReadAll(temp / "dvd.mpg");
  ASSERT_GT(dvd.size(), 100000u);
  MakeFilm(kPicture + "1 -c:v libx264 -preset ultrafast", temp / "h264.mp4");
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 4:3 -ac 2 -c:a mp2 -b:a 224k -shortest",
           temp / "mp2.mpg");
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 4:3 -g 40 -ac 2 -shortest", temp / "long_gops.mpg");
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -ac 2 -shortest", temp / "square.mpg");
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 4:3 -s 704x480 -ac 2 -shortest", temp / "704.mpg");
  MakeFilm(kPicture + "2" + kSound + "2 -target ntsc-dvd -aspect 4:3 -ac 2 -c:a pcm_dvd -sample_fmt s32 -shortest",
           temp / "lpcm24.mpg");
  WriteAll(temp / "half.mpg",
           std::vector<uint8_t>(dvd.begin(), dvd.begin() + static_cast<std::ptrdiff_t>(dvd.size() / 2 + 1001)));
  WriteAll(temp / "empty.mpg", {});
  std::vector<uint8_t> garbage(dvd.size());
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  WriteAll(temp / "garbage.mpg", garbage);
  // A pack's PES_packet_length that runs past the file.
  std::vector<uint8_t> overlong = dvd;
  for (std::size_t i = 2048; i + 6 < overlong.size(); ++i)
    if (overlong[i] == 0 && overlong[i + 1] == 0 && overlong[i + 2] == 1 && overlong[i + 3] == 0xE0) {
      overlong.resize(i + 100);
      break;
    }
  WriteAll(temp / "overlong.mpg", overlong);

  const struct {
    std::string film;
    std::optional<film::DisplayAspect> aspect;
    std::string reason;  // the start of it
  } cases[] = {
      {"h264.mp4", {}, "program stream, byte 0: not a program stream"},
      {"mp2.mpg", {}, "program stream, byte "},  // MPEG audio
      {"long_gops.mpg", {}, "video stream: a GOP of "},
      {"square.mpg", {}, "video stream: aspect_ratio_information 1"},
      {"704.mpg", {}, "video stream: a sequence of 704 x 480"},
      {"lpcm24.mpg", {}, "program stream, byte "},
      {"dvd.mpg", film::DisplayAspect::Standard4x3, "the title is asked for at another aspect than the film's"},
      {"half.mpg", {}, "program stream, byte "},
      {"empty.mpg", {}, "program stream: no video"},
      {"garbage.mpg", {}, "program stream, byte 0: not a program stream"},
      {"overlong.mpg", {}, "program stream, byte "},
      {"missing.mpg", {}, temp / "missing.mpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.film);
    InPlaceRequest request;
    request.filmHostPath = temp / c.film;
    request.aspect = c.aspect;
    std::string reason;
    EXPECT_FALSE(ReadInPlaceTitle(request, reason));
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << reason;
  }
  InPlaceRequest request;
  request.filmHostPath = temp / "dvd.mpg";
  request.aspect = film::DisplayAspect::Wide16x9;
  std::string reason;
  EXPECT_TRUE(ReadInPlaceTitle(request, reason)) << reason;
}

}  // namespace
}  // namespace brambling
