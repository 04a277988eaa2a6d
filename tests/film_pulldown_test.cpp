// Film pulldown on a 23.976 stream ffmpeg makes: the flags of 3:2 pulldown
// in presentation order as ffprobe reads them, 29.97 in the sequence
// headers, GOP time codes at the 29.97 frame each GOP is shown at; the
// multiplexed title passes our replay of the system target decoder model,
// lasts as long as the film and decodes to every picture once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "film/title_streams.h"
#include "film_codec/pulldown.h"
#include "mux/finished_title_mux.h"
#include "support/film_fixtures.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::film_codec {
namespace {

using test::RunCommand;
using test::ShellQuote;

constexpr int kPictures = 72;  // three seconds at 23.976

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The video of vob decoded as it is coded: every picture once, each unlike
// the one before.
void ExpectEveryPictureOnce(const std::string& vob, int pictures) {
  const test::CommandResult decoded =
      RunCommand("ffmpeg -v error -i " + ShellQuote(vob) + " -map 0:v -fps_mode passthrough -f framemd5 -");
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  std::vector<std::string> hashes;
  for (const std::string& line : test::OutputLines(decoded.out))
    if (line[0] != '#') hashes.push_back(line.substr(line.rfind(',') + 1));
  ASSERT_EQ(hashes.size(), static_cast<size_t>(pictures));
  for (size_t i = 1; i < hashes.size(); ++i) EXPECT_NE(hashes[i], hashes[i - 1]) << "picture " << i;
}

// A 23.976 progressive stream in closed GOPs with B pictures (ffmpeg
// closes them after 10 pictures: I BBP BBP BBP, 25 fields, so every other
// GOP opens on a bottom field), the same at 29.97, and three seconds of
// stereo AC-3.
class FilmPulldown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    const std::string encode =
        " -c:v mpeg2video -g 12 -bf 2 -flags +cgop -sc_threshold 1000000000 -b:v 5M -maxrate 8M -bufsize 1835008 "
        "-f mpeg2video ";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=24000/1001 -frames:v " +
                         std::to_string(kPictures) + encode + ShellQuote(folder_->File("film.m2v")))
                  .exitCode,
              0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -frames:v 30" + encode +
                         ShellQuote(folder_->File("ntsc.m2v")))
                  .exitCode,
              0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000 -t 3 -ac 2 -c:a ac3 "
                         "-b:a 192k -f ac3 " +
                         ShellQuote(folder_->File("a.ac3")))
                  .exitCode,
              0);
    std::vector<uint8_t> stream = test::ReadFile(folder_->File("film.m2v"));
    std::string error;
    ASSERT_TRUE(WriteFilmPulldown(stream, facts_, error)) << error;
    WriteAll(folder_->File("pulldown.m2v"), stream);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static test::TempFolder* folder_;
  static PulldownFacts facts_;
};
test::TempFolder* FilmPulldown::folder_ = nullptr;
PulldownFacts FilmPulldown::facts_;

TEST_F(FilmPulldown, FlagsFollowThreeTwoInPresentationOrder) {
  EXPECT_EQ(facts_.pictures, kPictures);
  EXPECT_EQ(facts_.fields, kPictures / 2 * 5);
  EXPECT_EQ(facts_.maxGopFields, 30);  // the last GOP: I BBP BBP BBP B P
  const test::CommandResult frames =
      RunCommand("ffprobe -v error -show_entries frame=repeat_pict,top_field_first -of compact=p=0 " +
                 ShellQuote(folder_->File("pulldown.m2v")));
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  const std::vector<std::string> lines = test::OutputLines(frames.out);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kPictures));
  // T B T, B T, B T B, T B
  const int topFirst[4] = {1, 0, 0, 1};
  const int repeat[4] = {1, 0, 1, 0};
  for (int i = 0; i < kPictures; ++i) {
    EXPECT_NE(lines[i].find("top_field_first=" + std::to_string(topFirst[i % 4])), std::string::npos)
        << "picture " << i << ": " << lines[i];
    EXPECT_NE(lines[i].find("repeat_pict=" + std::to_string(repeat[i % 4])), std::string::npos)
        << "picture " << i << ": " << lines[i];
  }
  const test::CommandResult stream =
      RunCommand("ffprobe -v error -show_entries stream=r_frame_rate,avg_frame_rate,field_order -of compact=p=0 " +
                 ShellQuote(folder_->File("pulldown.m2v")));
  // Shown at 29.97 (the sequence header), timed by fields of 59.94 (the
  // repeated ones).
  EXPECT_NE(stream.out.find("avg_frame_rate=30000/1001"), std::string::npos) << stream.out;
  EXPECT_NE(stream.out.find("r_frame_rate=60000/1001"), std::string::npos) << stream.out;
}

TEST_F(FilmPulldown, SequencesSayNtscAndGopsCarryTheirTimeCodes) {
  const std::vector<uint8_t> bytes = test::ReadFile(folder_->File("pulldown.m2v"));
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    const uint8_t* body = &bytes[i + 4];
    if (bytes[i + 3] == 0xB3) EXPECT_EQ(body[3] & 0x0F, 4) << "frame_rate_code at " << i;
    if (bytes[i + 3] == 0xB5 && body[0] >> 4 == 1) EXPECT_EQ(body[1] & 0x08, 0) << "progressive_sequence at " << i;
  }
  // 10 pictures are 25 fields, 12.5 frames at 29.97 (a GOP's time code is
  // the frame its first field is in); every GOP stays closed.
  const std::vector<std::string> expected = {"00:00:00:00c", "00:00:00:12c", "00:00:00:25c", "00:00:01:07c",
                                             "00:00:01:20c", "00:00:02:02c", "00:00:02:15c"};
  EXPECT_EQ(test::GopTimeCodes(bytes), expected);
}

TEST_F(FilmPulldown, StreamsItCannotShowAsFilmAreLeftAsTheyAre) {
  std::vector<uint8_t> ntsc = test::ReadFile(folder_->File("ntsc.m2v"));
  std::vector<uint8_t> film = test::ReadFile(folder_->File("film.m2v"));
  std::vector<uint8_t> cut(film.begin(), film.begin() + 40);  // a sequence header, no pictures
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"29.97", ntsc, "the sequence header is not at 23.976"},
      {"no pictures", cut, "no pictures"},
      {"empty", {}, "no pictures"},
      {"noise", std::vector<uint8_t>(4096, 0x5A), "no pictures"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    PulldownFacts facts;
    std::string error;
    EXPECT_FALSE(WriteFilmPulldown(bytes, facts, error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

TEST_F(FilmPulldown, TitleIsMultiplexedWithinTheModelAndShowsEveryPictureOnce) {
  film::TitleStreams title;
  title.video.file = folder_->File("pulldown.m2v");
  title.video.frameCount = facts_.pictures;
  title.video.fieldCount = facts_.fields;
  film::AudioStreamInfo audio;
  audio.file = folder_->File("a.ac3");
  title.audio = {audio};
  title.chapterFrames = {0, 40};
  title.durationTicks = facts_.fields * film::kTicksPerFrame / 2;
  test::TempFolder out;
  FinishedTitleLayout layout;
  std::string error;
  ASSERT_EQ(WriteFinishedTitleVobs(title, out.path(), 1, layout, {}, error), FinishedMuxStatus::Done) << error;
  const std::string vob = out.File("VTS_01_1.VOB");
  const test::SystemTargetReport report = test::CheckSystemTargetModel({vob});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, kPictures);

  const test::CommandResult probe = RunCommand(
      "ffprobe -v error -select_streams v -show_entries stream=r_frame_rate,avg_frame_rate -show_entries "
      "format=duration "
      "-of compact=p=0 " +
      ShellQuote(vob));
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  EXPECT_NE(probe.out.find("r_frame_rate=60000/1001"), std::string::npos) << probe.out;
  const size_t at = probe.out.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe.out;
  EXPECT_NEAR(std::stod(probe.out.substr(at + 9)), 180 / (60000.0 / 1001), 0.05) << probe.out;

  ExpectEveryPictureOnce(vob, kPictures);
}

// The film helper on a 23.976 film: its pictures as they are, shown by
// 3:2 pulldown, chapters on GOP starts; the title multiplexed passes the
// replay of the model and decodes to every picture once.
TEST(FilmPulldownEncode, AFilmAt23976IsCodedAsItIsAndShownByPulldown) {
  test::TempFolder folder;
  const std::string out = folder / "title";
  const std::string film = test::MadeFilm("film23976.mkv");  // 2 s: 48 pictures
  const test::CommandResult run = RunCommand(std::string(ShellQuote(BRAMBLING_FILM_HELPER)) + " encode " +
                                             ShellQuote(film) + " --out " + ShellQuote(out) + " --chapters 90000");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  film::TitleStreams title;
  std::string error;
  ASSERT_TRUE(film::ReadTitleStreams(out + "/title.json", title, error)) << error;
  EXPECT_EQ(title.video.frameCount, 48);
  EXPECT_EQ(title.video.fieldCount, 120);
  EXPECT_EQ(title.durationTicks, 120 * film::kTicksPerFrame / 2);
  const std::vector<int64_t> chapters = {0, 24};  // 1 s is picture 24 (60 fields)
  EXPECT_EQ(title.chapterFrames, chapters);

  const test::CommandResult frames =
      RunCommand("ffprobe -v error -show_entries frame=repeat_pict,top_field_first,pict_type -of compact=p=0 " +
                 ShellQuote(out + "/video.m2v"));
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  const std::vector<std::string> lines = test::OutputLines(frames.out);
  ASSERT_EQ(lines.size(), 48u);
  const int topFirst[4] = {1, 0, 0, 1};
  const int repeat[4] = {1, 0, 1, 0};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("top_field_first=" + std::to_string(topFirst[i % 4])), std::string::npos) << i;
    EXPECT_NE(lines[i].find("repeat_pict=" + std::to_string(repeat[i % 4])), std::string::npos) << i;
    // GOPs of 12 pictures (30 fields), the chapter's among them.
    EXPECT_EQ(lines[i].find("pict_type=I") != std::string::npos, i % 12 == 0) << i << ": " << lines[i];
  }

  test::TempFolder vobs;
  FinishedTitleLayout layout;
  ASSERT_EQ(WriteFinishedTitleVobs(title, vobs.path(), 1, layout, {}, error), FinishedMuxStatus::Done) << error;
  const std::string vob = vobs.File("VTS_01_1.VOB");
  const test::SystemTargetReport report = test::CheckSystemTargetModel({vob});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 48);
  const test::CommandResult probe =
      RunCommand("ffprobe -v error -show_entries format=duration -of compact=p=0 " + ShellQuote(vob));
  const size_t at = probe.out.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe.out;
  EXPECT_NEAR(std::stod(probe.out.substr(at + 9)), 2.0, 0.1) << probe.out;
  ExpectEveryPictureOnce(vob, 48);
}

}  // namespace
}  // namespace brambling::film_codec
