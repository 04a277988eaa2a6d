// brambling-film run as the finished build runs it, on films made with the
// ffmpeg command line; what it writes is read back by ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "film/film_helper_client.h"
#include "film/title_streams.h"
#include "support/film_fixtures.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using Json = nlohmann::json;
using test::CommandResult;
using test::MadeFilm;
using test::RunCommand;
using test::ShellQuote;
using Clock = std::chrono::steady_clock;

// The client tests pass this same path to the film:: functions, so the command line and the client
// are tried on one and the same program.
const std::string kHelper = BRAMBLING_FILM_HELPER;

// The arguments go to the shell as they stand, so a caller quotes each path that may hold a space.
// Empty arguments run the helper with none, which the usage test relies on.
CommandResult Helper(const std::string& arguments) { return RunCommand(ShellQuote(kHelper) + " " + arguments); }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Lines of the helper's stderr that are not progress lines.
std::vector<std::string> MessageLines(const std::string& err) {
  // Blank lines are dropped along with the progress lines, so a test that wants exactly two lines
  // counts lines with text in them.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    // A last line without a newline gives npos, which min turns into the length of the text; start
    // then lands one past the end and the loop stops.
    const size_t end = std::min(err.find('\n', start), err.size());
    const std::string line = err.substr(start, end - start);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the word; a message with "progress " further in is kept.
    if (!line.empty() && line.rfind("progress ", 0) != 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// SIGTERM to a running helper: it ends within a second, as stopped (130).
void ExpectEndsOnSigterm(pid_t child) {
  // The clock starts before the signal is sent, so the second covers the whole of the helper's
  // tidying up until waitpid has collected it.
  const Clock::time_point stopped = Clock::now();
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_LT(SecondsSince(stopped), 1.0);
  // A process killed by the signal itself has not exited in this sense. The helper has to catch
  // SIGTERM and leave through an ordinary exit with 130.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
}

// Runs one encode that is meant to succeed and reads back its title.json. The checks are EXPECT
// because ASSERT needs a function that returns void; after a failure the caller goes on with
// whatever the title holds. Options are added unquoted, so several words can be given at once.
film::TitleStreams Encode(const std::string& film, const std::string& out, const std::string& options = "") {
  const CommandResult run = Helper("encode " + ShellQuote(film) + " --out " + ShellQuote(out) + " " + options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  film::TitleStreams title;
  std::string error;
  EXPECT_TRUE(film::ReadTitleStreams(out + "/title.json", title, error)) << error;
  return title;
}

// The length of the source in ticks of 1/90000 s, against which the coded title is measured. The
// video stream's own duration comes first, as the container's can be stretched by longer sound. A
// film of 1.001 s gives 90090.
int64_t SourceTicks(const std::string& film) {
  const Json probe = test::ProbeWithFfprobe(film);
  for (const Json& stream : probe["streams"]) {
    if (stream["codec_type"] == "video" && stream.contains("duration")) {
      return std::llround(std::stod(stream["duration"].get<std::string>()) * 90000);
    }
  }
  // Some containers, Matroska among them, give no duration for the single stream; the whole file's
  // has to do then.
  return std::llround(std::stod(probe["format"]["duration"].get<std::string>()) * 90000);
}

// ---------------------------------------------------------------- the programs

TEST(FilmHelperPrograms, OnlyTheHelperLinksTheFilmLibraries) {
  // readelf -d lists the libraries a program names itself, not those that come in through another
  // library. The first loop therefore keeps the main program from linking the film libraries
  // directly.
  const std::string main = RunCommand("readelf -d " + ShellQuote(BRAMBLING_EXE)).out;
  const std::string helper = RunCommand("readelf -d " + ShellQuote(kHelper)).out;
  for (const char* library : {"libavformat", "libavfilter", "libswscale", "libswresample"}) {
    EXPECT_EQ(main.find(library), std::string::npos) << library;
  }
  // (the scaler and the resampler come to the helper through the filters)
  for (const char* library : {"libavformat", "libavfilter", "libavcodec"}) {
    EXPECT_NE(helper.find(library), std::string::npos) << library;
  }
}

// ---------------------------------------------------------------- probe

TEST(FilmHelperProbe, ReportsTheStreamsOfAnH264FilmWithTwoTaggedAudioStreams) {
  const CommandResult run = Helper("probe " + ShellQuote(MadeFilm("h264_two_audio.mp4")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json probe = Json::parse(run.out);
  EXPECT_EQ(probe["video"]["codec"], "h264");
  EXPECT_EQ(probe["video"]["width"], 1280);
  EXPECT_EQ(probe["video"]["height"], 720);
  // Rates and aspects are pairs of whole numbers, so 29.97 stays exactly 30000/1001 and is not
  // rounded.
  EXPECT_EQ(probe["video"]["frame_rate"], Json::array({30000, 1001}));
  EXPECT_EQ(probe["video"]["display_aspect"], Json::array({16, 9}));
  EXPECT_EQ(probe["video"]["interlaced"], false);
  ASSERT_EQ(probe["audio"].size(), 2u);
  EXPECT_EQ(probe["audio"][0]["codec"], "aac");
  EXPECT_EQ(probe["audio"][0]["sample_rate"], 44100);
  EXPECT_EQ(probe["audio"][0]["language"], "eng");
  EXPECT_EQ(probe["audio"][1]["language"], "jpn");
  // This is not the place in the audio array, which would be 1 for the second entry.
  EXPECT_EQ(probe["audio"][1]["index"], 2);
  // 270270 ticks are 90 pictures of 3003 ticks each, or 3.003 s; the answer may be out by one
  // picture.
  EXPECT_NEAR(probe["duration_ticks"].get<int64_t>(), 270270, 3003);
  EXPECT_EQ(probe["dvd_ready"], false);
}

TEST(FilmHelperProbe, ADvdFilmIsReadyAndAnInterlacedFilmSaysItsFieldOrder) {
  const Json dvd = Json::parse(Helper("probe " + ShellQuote(MadeFilm("dvd.mpg"))).out);
  EXPECT_EQ(dvd["dvd_ready"], true);
  EXPECT_EQ(dvd["video"]["codec"], "mpeg2video");
  EXPECT_EQ(dvd["video"]["display_aspect"], Json::array({16, 9}));
  ASSERT_EQ(dvd["audio"].size(), 1u);
  EXPECT_EQ(dvd["audio"][0]["codec"], "ac3");
  // A stream without a language tag gives an empty string, not a missing key.
  EXPECT_EQ(dvd["audio"][0]["language"], "");

  const Json hd = Json::parse(Helper("probe " + ShellQuote(MadeFilm("hd1080i.ts"))).out);
  EXPECT_EQ(hd["video"]["interlaced"], true);
  // The field order is looked at just for the interlaced film.
  EXPECT_EQ(hd["video"]["top_field_first"], true);
  EXPECT_EQ(hd["dvd_ready"], false);
}

TEST(FilmHelperProbe, TheClientReadsTheHelpersAnswer) {
  const film::ProbeResult result = film::ProbeFilm(MadeFilm("pal25.mp4"), 60, kHelper);
  ASSERT_TRUE(result.ok()) << result.message << " " << result.reason;
  EXPECT_EQ(result.probe.video.frameRateNum, 25);
  EXPECT_EQ(result.probe.video.frameRateDen, 1);
  EXPECT_EQ(result.probe.video.width, 1024);
  ASSERT_EQ(result.probe.audio.size(), 1u);
  // The probe passes "und" on as a language of its own, whereas the encode table below expects an
  // empty language for this same film.
  EXPECT_EQ(result.probe.audio[0].language, "und");
}

// ---------------------------------------------------------------- encode

struct TitleCase {
  const char* film;
  const char* options;
  // The shape of one sample, which makes 720 x 480 fill the display: 720/480 x 32/27 = 16/9, and
  // 720/480 x 8/9 = 4/3. The two aspect columns must therefore change together.
  const char* sampleAspect;
  const char* displayAspect;
  std::vector<int> audioChannels;  // of each AC-3 stream
  // The three lists run side by side, entry i belonging to audio_i.ac3. Empty lists mean that the
  // title must have no audio stream.
  std::vector<int> audioBitRates;
  std::vector<std::string> languages;
};

TEST(FilmHelperEncode, EveryKindOfFilmBecomesDvdVideoOfTheSourcesLength) {
  // standard43.mp4 stands here twice: left alone it becomes 4:3, with --aspect 16:9 it becomes
  // wide, so the option wins over the film's own shape. Languages come out in two letters where
  // the probe gives three: eng becomes en and jpn becomes ja.
  const TitleCase cases[] = {
      {"h264_two_audio.mp4", "", "32:27", "16:9", {2, 2}, {192000, 192000}, {"en", "ja"}},
      {"dvd.mpg", "", "32:27", "16:9", {2}, {448000}, {""}},
      {"pal25.mp4", "", "32:27", "16:9", {1}, {192000}, {""}},
      {"film23976.mkv", "", "8:9", "4:3", {6}, {384000}, {""}},
      {"hd1080i.ts", "", "32:27", "16:9", {1}, {192000}, {""}},
      {"rate5994.mp4", "", "32:27", "16:9", {}, {}, {}},
      {"variable.mkv", "", "8:9", "4:3", {}, {}, {}},
      {"standard43.mp4", "", "8:9", "4:3", {}, {}, {}},
      {"standard43.mp4", "--aspect 16:9", "32:27", "16:9", {}, {}, {}},
      {"seven_one.mkv", "--aspect 4:3", "8:9", "4:3", {6}, {448000}, {""}},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(std::string(c.film) + " " + c.options);
    test::TempFolder folder;
    const std::string out = folder / "title";
    const std::string film = MadeFilm(c.film);
    const film::TitleStreams title = Encode(film, out, c.options);

    // The true goes with nb_read_frames below: ffprobe fills that in only when told to count the
    // frames by reading them through.
    const Json video = test::ProbeWithFfprobe(out + "/video.m2v", true);
    ASSERT_EQ(video["streams"].size(), 1u);
    const Json& stream = video["streams"][0];
    EXPECT_EQ(stream["codec_name"], "mpeg2video");
    EXPECT_EQ(stream["width"], 720);
    EXPECT_EQ(stream["height"], 480);
    // A film at 23.976 is coded as it is and shown by 3:2 pulldown: 29.97
    // pictures, timed in fields of 59.94 (film_pulldown_test).
    const bool film23976 = std::string(c.film) == "film23976.mkv";
    EXPECT_EQ(stream["r_frame_rate"], film23976 ? "60000/1001" : "30000/1001");
    EXPECT_EQ(stream["sample_aspect_ratio"], c.sampleAspect);
    EXPECT_EQ(stream["display_aspect_ratio"], c.displayAspect);
    const int64_t frames = std::stoll(stream["nb_read_frames"].get<std::string>());
    EXPECT_EQ(frames, title.video.frameCount);
    // 3:2 pulldown shows two coded pictures as five fields, and an odd last one as three. 24
    // pictures give 24 / 2 * 5 = 60 fields, 25 give 60 + 3 = 63. Any other film has two fields to
    // a picture.
    EXPECT_EQ(title.video.fieldCount, film23976 ? frames / 2 * 5 + frames % 2 * 3 : 2 * frames);
    // Half a frame for each field, rounded up when the count is odd: 63 fields at 3003 ticks a
    // frame are (189189 + 1) / 2 = 94595 ticks.
    EXPECT_EQ(title.durationTicks, (title.video.fieldCount * film::kTicksPerFrame + 1) / 2);
    // The source may end part way through an output picture, so one frame either way is allowed.
    EXPECT_NEAR(title.durationTicks, SourceTicks(film), film::kTicksPerFrame);

    // This has to stop the test when it fails, because the loop uses i on the three expected lists
    // as well.
    ASSERT_EQ(title.audio.size(), c.audioChannels.size());
    for (size_t i = 0; i < title.audio.size(); ++i) {
      const film::AudioStreamInfo& audio = title.audio[i];
      const std::string file = out + "/audio_" + std::to_string(i) + ".ac3";
      EXPECT_EQ(audio.file, file);
      EXPECT_EQ(audio.channels, c.audioChannels[i]);
      EXPECT_EQ(audio.bitRate, c.audioBitRates[i]);
      EXPECT_EQ(audio.language, c.languages[i]);
      EXPECT_LE(std::abs(audio.startOffsetTicks), film::kTicksPerFrame);
      const CommandResult decoded =
          RunCommand("ffmpeg -nostdin -v error -xerror -i " + ShellQuote(file) + " -f null -");
      // With -xerror ffmpeg gives up with a failing exit code on an error, so the code speaks for
      // the whole stream and not just for its opening.
      EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
      const Json sound = test::ProbeWithFfprobe(file);
      ASSERT_EQ(sound["streams"].size(), 1u);
      EXPECT_EQ(sound["streams"][0]["codec_name"], "ac3");
      EXPECT_EQ(sound["streams"][0]["sample_rate"], "48000");
      EXPECT_EQ(sound["streams"][0]["channels"], c.audioChannels[i]);
      // The audio ends with the pictures: within one AC-3 frame.
      const double seconds = std::stod(sound["format"]["duration"].get<std::string>());
      // The file's duration says nothing about when it starts. The start offset, in ticks, is
      // added so that the end is measured on the clock of the pictures.
      const double ends = seconds + audio.startOffsetTicks / 90000.0;
      // AC-3 is coded in frames of 1536 samples, 32 ms at 48 kHz, so the sound cannot be made to
      // end more finely than that.
      EXPECT_NEAR(ends, title.durationTicks / 90000.0, 1536.0 / 48000.0);
    }
  }
}

TEST(FilmHelperEncode, GopsAreClosedOfAtMostFifteenPicturesAndOneBeginsAtEveryChapter) {
  test::TempFolder folder;
  const std::string out = folder / "title";
  // 0.5 s, 1.001 s (a GOP boundary anyway), 2.1 s; and one past the end.
  const film::TitleStreams title = Encode(MadeFilm("h264_two_audio.mp4"), out, "--chapters 45000,90090,189000,900000");
  // At 3003 ticks a picture 45000 is 14.99 and goes to picture 15, 90090 is exactly 30, and 189000
  // is 62.94 and goes to 63. 900000 is 10 s into a film of about 3 s and is left out. Picture 0 is
  // a chapter without being asked for.
  EXPECT_EQ(title.chapterFrames, (std::vector<int64_t>{0, 15, 30, 63}));
  const std::vector<test::GopFacts> gops = test::ReadGops(out + "/video.m2v");
  ASSERT_FALSE(gops.empty());
  std::vector<int64_t> starts;
  int64_t pictures = 0;
  for (const test::GopFacts& gop : gops) {
    SCOPED_TRACE("GOP at picture " + std::to_string(gop.firstPicture));
    // A sequence header carries the size and rate, so a decoder can begin at this GOP without
    // having read what came before.
    EXPECT_TRUE(gop.sequenceHeaderBefore);
    // A closed GOP refers to no picture before it. A jump to a chapter would otherwise meet
    // pictures whose references were never decoded.
    EXPECT_TRUE(gop.closed);
    EXPECT_FALSE(gop.brokenLink);
    EXPECT_EQ(gop.firstPictureType, 1);
    EXPECT_GE(gop.pictures, 1);
    EXPECT_LE(gop.pictures, 15);
    starts.push_back(gop.firstPicture);
    pictures += gop.pictures;
  }
  // The GOPs together must account for the pictures title.json claims, so none is lost or counted
  // twice between them.
  EXPECT_EQ(pictures, title.video.frameCount);
  // Because the GOPs are closed, the number of pictures before one is the same in coded order as
  // in shown order. That is why these starts can be compared with chapter frames.
  for (const int64_t chapter : title.chapterFrames) {
    EXPECT_NE(std::find(starts.begin(), starts.end(), chapter), starts.end()) << "chapter at " << chapter;
  }
  // ffprobe finds an I picture at every chapter frame (presentation order).
  const CommandResult frames = RunCommand(
      "ffprobe -v error -select_streams v -show_entries frame=pict_type -of csv=p=0 " + ShellQuote(out + "/video.m2v"));
  // Keeping just the three letters drops newlines and separators, so the place in types is the
  // number of the picture as shown.
  std::vector<char> types;
  for (const char c : frames.out) {
    if (c == 'I' || c == 'P' || c == 'B') types.push_back(c);
  }
  // Checked before the chapters are used as indexes into types.
  ASSERT_EQ(static_cast<int64_t>(types.size()), title.video.frameCount);
  for (const int64_t chapter : title.chapterFrames) EXPECT_EQ(types[static_cast<size_t>(chapter)], 'I');
}

TEST(FilmHelperEncode, AFilmAlready480iAt2997StaysInterlacedInItsFieldOrder) {
  test::TempFolder folder;
  const std::string out = folder / "title";
  const film::TitleStreams title = Encode(MadeFilm("ntsc480i.mpg"), out);
  const Json video = test::ProbeWithFfprobe(out + "/video.m2v");
  // ffprobe writes "bb" for bottom field coded first and shown first. Swapped fields would make
  // movement jerk back and forth on an interlaced screen.
  EXPECT_EQ(video["streams"][0]["field_order"], "bb");
  EXPECT_EQ(title.video.aspect, film::DisplayAspect::Standard4x3);
  // A high-definition interlaced film is deinterlaced instead.
  const std::string hd = folder / "hd";
  // The title is not needed here, but the checks inside Encode still count.
  Encode(MadeFilm("hd1080i.ts"), hd);
  EXPECT_EQ(test::ProbeWithFfprobe(hd + "/video.m2v")["streams"][0]["field_order"], "progressive");
}

// The rows (or columns) of the decoded first picture whose middle sample is
// bright: where the picture is, the rest being the bars.
struct Extent {
  // Both stay at -1 when nothing is bright. The tests then work out a size of -1 - -1 + 1 = 1,
  // which is far from the one they expect, so a black picture fails.
  int first = -1;
  int last = -1;
};
// Down the column `at` (down) or across the row `at`.
Extent BrightRun(const std::vector<uint8_t>& luma, int at, bool down) {
  // The run goes from the first bright sample to the last, and dark samples between them do not
  // break it. The threshold of 128 lies about half way between studio black (16) and white (235),
  // so a blurred edge moves the result by little.
  Extent run;
  for (int i = 0; i < (down ? 480 : 720); ++i) {
    // The luma is stored row by row, 720 samples to a row, so going down a column steps by 720 and
    // going across steps by 1.
    const size_t sample = down ? static_cast<size_t>(i) * 720 + at : static_cast<size_t>(at) * 720 + i;
    if (luma[sample] > 128) {
      if (run.first < 0) run.first = i;
      run.last = i;
    }
  }
  return run;
}
// The luma of the first picture the helper codes from film into out.
std::vector<uint8_t> FirstCodedLuma(const std::string& film, const std::string& out, const std::string& options = "") {
  // The helper's success is checked inside Encode; a caller still checks the number of samples
  // before it indexes them.
  Encode(film, out, options);
  return test::FirstLuma(out + "/video.m2v", 720, 480);
}

Extent BrightRows(const std::vector<uint8_t>& luma, int column) { return BrightRun(luma, column, true); }
Extent BrightColumns(const std::vector<uint8_t>& luma, int row) { return BrightRun(luma, row, false); }

TEST(FilmHelperEncode, WideFilmsAreLetterboxedAndNarrowOnesPillarboxedInBlackWithoutStretching) {
  test::TempFolder folder;
  // 2.35:1 in 16:9: the picture is 720 x 480 x (16/9) / (40/17) = 363 rows high.
  const std::vector<uint8_t> wide = FirstCodedLuma(MadeFilm("white235.mp4"), folder / "scope");
  ASSERT_EQ(wide.size(), 720u * 480u);
  // Column 360 is the middle of the width, where bars above and below are crossed whatever happens
  // at the sides.
  const Extent rows = BrightRows(wide, 360);
  EXPECT_NEAR(rows.last - rows.first + 1, 363, 3);
  // The left side is the height of the bar above and the right side that of the bar below. A
  // picture on rows 58 to 420 has 58 rows above it and 480 - 420 - 1 = 59 below.
  EXPECT_NEAR(rows.first, 480 - rows.last - 1, 2);  // centred
  // Four rows are left between the picture's edge and the nearest sample, as scaling and coding
  // smear the edge. For a picture on rows 58 to 420 these are rows 54 and 424.
  for (const int y : {0, 10, rows.first - 4, rows.last + 4, 470}) {
    for (const int x : {0, 200, 719}) EXPECT_NEAR(wide[static_cast<size_t>(y) * 720 + x], 16, 2) << x << "," << y;
  }
  // 4:3 in 16:9: the picture is 720 x (4/3) / (16/9) = 540 columns wide.
  const std::vector<uint8_t> boxed = FirstCodedLuma(MadeFilm("white43.mp4"), folder / "narrow", "--aspect 16:9");
  ASSERT_EQ(boxed.size(), 720u * 480u);
  const Extent columns = BrightColumns(boxed, 240);
  EXPECT_NEAR(columns.last - columns.first + 1, 540, 3);
  // Bars of equal width would put the 540 columns at 90 to 629, with 720 - 629 - 1 = 90 to their
  // right.
  EXPECT_NEAR(columns.first, 720 - columns.last - 1, 2);
  for (const int x : {0, 40, columns.first - 4, columns.last + 4, 715}) {
    EXPECT_NEAR(boxed[240 * 720 + static_cast<size_t>(x)], 16, 2) << x;
  }
}

TEST(FilmHelperEncode, AFullRangeFilmComesOutInStudioRange) {
  test::TempFolder folder;
  const std::vector<uint8_t> luma = FirstCodedLuma(MadeFilm("full_range.mkv"), folder / "title");
  ASSERT_EQ(luma.size(), 720u * 480u);
  // Away from the edge between the halves (where the codec may ring).
  for (int y = 8; y < 472; y += 8) {
    // Full range white is 255 and black 0, and studio range puts them at 235 and 16. A film passed
    // through unconverted would miss both by far more than the tolerance of 2.
    for (int x = 8; x < 340; x += 4) EXPECT_NEAR(luma[static_cast<size_t>(y) * 720 + x], 235, 2) << x << "," << y;
    for (int x = 380; x < 712; x += 4) EXPECT_NEAR(luma[static_cast<size_t>(y) * 720 + x], 16, 2) << x << "," << y;
  }
}

// The BT.601 studio samples of BT.709 ones, by way of R'G'B' that nothing
// clips: Y', Cb, Cr.
std::array<double, 3> Bt601Of(double y, double cb, double cr) {
  // Undoes the studio scaling: luma spans 219 steps from 16, and the colour differences span 224
  // steps around 128.
  const double e = (y - 16) / 219, pb = (cb - 128) / 224, pr = (cr - 128) / 224;
  // The factors are twice what BT.709's red and blue weights leave of 1: 2 x (1 - 0.2126) = 1.5748
  // and 2 x (1 - 0.0722) = 1.8556.
  const double r = e + 1.5748 * pr, b = e + 1.8556 * pb;
  // Green has no colour difference of its own, so it is what remains of the luma once the red and
  // blue shares are taken out.
  const double g = (e - 0.2126 * r - 0.0722 * b) / 0.7152;
  // From here the BT.601 weights apply. For 51, 109, 212 red is about 0.75 with green and blue
  // near 0, so luma is 0.299 x 0.75 = 0.225 and Y' comes to 65.
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
  // 1.772 and 1.402 are 2 x (1 - 0.114) and 2 x (1 - 0.299). Nothing is rounded or held to 0..1,
  // so the results can be compared with a tolerance smaller than two steps.
  return {16 + 219 * luma, 128 + 224 * (b - luma) / 1.772, 128 + 224 * (r - luma) / 1.402};
}

TEST(FilmHelperEncode, ABt709FilmComesOutInBt601AndColoursBeyondRgbAreNotClipped) {
  test::TempFolder folder;
  Encode(MadeFilm("bt709_red_and_beyond.mp4"), folder / "title", "--aspect 16:9");
  const std::vector<uint8_t> picture = test::FirstPicture(folder / "title/video.m2v", 720, 480);
  // 4:2:0 has a full plane of luma and two colour planes of a quarter its size, which makes one
  // and a half times the luma.
  ASSERT_EQ(picture.size(), 720u * 480u * 3 / 2);
  // Both pointers look into picture, which has to stay alive and unchanged while they are used.
  const uint8_t* cb = picture.data() + 720 * 480;
  const uint8_t* cr = cb + 360 * 240;
  // The second case gives red of about 1.26 and blue of about 1.35, beyond what RGB can hold. A
  // conversion that clipped at 1 on the way would change its colours and miss the expected values.
  const struct {
    const char* what;
    int x;  // a luma column well inside the half
    double y709, cb709, cr709;
    double y601, cb601, cr601;  // as a table of 75 % bars gives them (red), or nothing
  } cases[] = {
      {"75 % red", 160, 51, 109, 212, 65, 100, 212},
      {"beyond R'G'B'", 540, 180, 200, 200, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<double, 3> exact = Bt601Of(c.y709, c.cb709, c.cr709);
    // The known values test Bt601Of itself, apart from the helper, so that a slip in the formula
    // is not taken for one in the film. A y601 of 0 marks a case without such values.
    if (c.y601 > 0) {
      EXPECT_NEAR(exact[0], c.y601, 0.6);
      EXPECT_NEAR(exact[1], c.cb601, 0.6);
      EXPECT_NEAR(exact[2], c.cr601, 0.6);
    }
    for (const int y : {60, 240, 420}) {
      EXPECT_NEAR(picture[static_cast<size_t>(y) * 720 + c.x], exact[0], 1.5) << y;
      // The colour planes have half the rows and half the columns: luma row 60, column 160 belongs
      // to colour row 30, column 80.
      EXPECT_NEAR(cb[static_cast<size_t>(y / 2) * 360 + c.x / 2], exact[1], 1.5) << y;
      EXPECT_NEAR(cr[static_cast<size_t>(y / 2) * 360 + c.x / 2], exact[2], 1.5) << y;
    }
  }
}

TEST(FilmHelperEncode, AudioThatStartsLateIsPaddedSoThatItStartsWithThePicture) {
  for (const char* name : {"late_audio.mp4", "late_ac3.mkv"}) {
    SCOPED_TRACE(name);
    test::TempFolder folder;
    const std::string out = folder / "title";
    const film::TitleStreams title = Encode(MadeFilm(name), out);
    ASSERT_EQ(title.audio.size(), 1u);
    // A small offset shows that the missing start was filled with sound data and not merely noted
    // as a late start.
    EXPECT_LE(std::abs(title.audio[0].startOffsetTicks), film::kTicksPerFrame);
    const Json sound = test::ProbeWithFfprobe(title.audio[0].file);
    const double seconds = std::stod(sound["format"]["duration"].get<std::string>());
    // 0.033 s is one AC-3 frame of 32 ms with a little room for rounding.
    EXPECT_NEAR(seconds + title.audio[0].startOffsetTicks / 90000.0, title.durationTicks / 90000.0, 0.033);
    // The first 0.4 s are silence, the sound follows.
    const CommandResult quiet = RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(title.audio[0].file) +
                                           " -t 0.4 -af volumedetect -f null - 2>&1 | grep max_volume");
    // volumedetect gives -91 dB as the peak of 16-bit digital silence. It reports through the log,
    // hence -v info and the 2>&1 in the command.
    EXPECT_NE(quiet.out.find("-91"), std::string::npos) << quiet.out;
  }
}

TEST(FilmHelperEncode, AudioLongerThanThePicturesIsCutWhereTheyEnd) {
  test::TempFolder folder;
  const film::TitleStreams title = Encode(MadeFilm("long_audio.mp4"), folder / "title");
  // The pictures last one second. At 3003 ticks each, 30 of them make 90090, which is within a
  // frame of it.
  EXPECT_NEAR(title.durationTicks, 90000, film::kTicksPerFrame);
  ASSERT_EQ(title.audio.size(), 1u);
  const Json sound = test::ProbeWithFfprobe(title.audio[0].file);
  const double seconds = std::stod(sound["format"]["duration"].get<std::string>());
  // Sound that ran on to its own length would end well after the pictures and fail here.
  EXPECT_NEAR(seconds + title.audio[0].startOffsetTicks / 90000.0, title.durationTicks / 90000.0, 0.033);
}

TEST(FilmHelperEncode, APlainColourTitleHasItsLengthAndOneSilentStereoStream) {
  test::TempFolder folder;
  const std::string out = folder / "colour";
  // There is no film argument here: the colour and the seconds take its place, and the usage test
  // has the two together refused.
  const CommandResult run = Helper("encode --colour 2040C0 --seconds 1.5 --aspect 16:9 --out " + ShellQuote(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  film::TitleStreams title;
  std::string error;
  ASSERT_TRUE(film::ReadTitleStreams(out + "/title.json", title, error)) << error;
  // 1.5 s at 29.97 pictures a second are 44.96, rounded to 45.
  EXPECT_EQ(title.video.frameCount, 45);
  EXPECT_EQ(title.video.aspect, film::DisplayAspect::Wide16x9);
  ASSERT_EQ(title.audio.size(), 1u);
  EXPECT_EQ(title.audio[0].channels, 2);
  const Json video = test::ProbeWithFfprobe(out + "/video.m2v", true);
  EXPECT_EQ(video["streams"][0]["nb_read_frames"], "45");
  EXPECT_EQ(video["streams"][0]["display_aspect_ratio"], "16:9");
  const CommandResult decoded = RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(title.audio[0].file) +
                                           " -af volumedetect -f null - 2>&1 | grep max_volume");
  // No -t here, so the peak is taken over the whole stream: it has to be silent to the end.
  EXPECT_NE(decoded.out.find("-91"), std::string::npos) << decoded.out;
  // BT.601 studio range of 20 40 C0: Y = 16 + 219 x (0.299 x 32 + 0.587 x 64 + 0.114 x 192) / 255 = 75.
  const std::vector<uint8_t> luma = test::FirstLuma(out + "/video.m2v", 720, 480);
  ASSERT_EQ(luma.size(), 720u * 480u);
  // The middle of the picture, row 240 and column 360.
  EXPECT_NEAR(luma[240 * 720 + 360], 75, 1);
}

TEST(FilmHelperEncode, TheClientReportsProgressAndReadsTheTitle) {
  test::TempFolder folder;
  film::EncodeRequest request;
  request.filmHostPath = MadeFilm("standard43.mp4");
  request.outFolder = folder / "title";
  // Picture 30, at 3003 ticks a picture; picture 0 comes in by itself, as it does on the command
  // line.
  request.chapterTicks = {90090};
  std::vector<std::pair<int64_t, int64_t>> reports;
  const film::EncodeResult result = film::EncodeTitle(
      request, [&](int64_t done, int64_t total) { reports.emplace_back(done, total); }, {}, kHelper);
  ASSERT_TRUE(result.ok()) << result.message << " " << result.reason;
  EXPECT_EQ(result.title.chapterFrames, (std::vector<int64_t>{0, 30}));
  ASSERT_FALSE(reports.empty());
  // The last report has to reach the total, and the total has to be the number of pictures really
  // coded, or a progress bar would stop short or run over.
  EXPECT_EQ(reports.back().first, result.title.video.frameCount);
  EXPECT_EQ(reports.back().second, result.title.video.frameCount);
  EXPECT_EQ(result.title.video.file, request.outFolder + "/video.m2v");
}

// ---------------------------------------------------------------- thumbnail

TEST(FilmHelperThumbnail, IsAJpegOfTheWidthAskedWithTheFilmsDisplayAspect) {
  struct Case {
    const char* film;
    int width;
    int height;
  };
  // The heights follow from the shape of the film: 320 x 9/16 = 180, 235 / (40/17) = 99.9 or 100,
  // and 160 x 3/4 = 120.
  for (const Case& c :
       {Case{"h264_two_audio.mp4", 320, 180}, Case{"white235.mp4", 235, 100}, Case{"standard43.mp4", 160, 120}}) {
    SCOPED_TRACE(c.film);
    test::TempFolder folder;
    const std::string jpeg = folder / "thumb.jpg";
    const CommandResult run = Helper("thumbnail " + ShellQuote(MadeFilm(c.film)) + " --at 45045 --out " +
                                     ShellQuote(jpeg) + " --width " + std::to_string(c.width));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json probe = test::ProbeWithFfprobe(jpeg);
    ASSERT_EQ(probe["streams"].size(), 1u);
    EXPECT_EQ(probe["streams"][0]["codec_name"], "mjpeg");
    // Clearing the lowest bit makes the width even: 235 becomes 234, while 320 and 160 stay as
    // they are.
    EXPECT_EQ(probe["streams"][0]["width"], c.width & ~1);
    EXPECT_EQ(probe["streams"][0]["height"], c.height);
  }
  // Past the end: the last picture.
  test::TempFolder folder;
  // One minute in, in ticks. The request must still give a picture and not an error.
  const film::HelperOutcome late =
      film::MakeThumbnail(MadeFilm("standard43.mp4"), 90000 * 60, folder / "late.jpg", 0, 60, kHelper);
  EXPECT_TRUE(late.ok()) << late.message << " " << late.reason;
  EXPECT_TRUE(std::filesystem::exists(folder / "late.jpg"));
}

// ---------------------------------------------------------------- bad input

TEST(FilmHelperBadInput, EveryCommandRefusesAFilmItCannotUseWithTheFileAndTheReason) {
  test::TempFolder folder;
  // The stream is a temporary and closes at the end of the statement, so the text is on the disk
  // before the helper looks for it.
  std::ofstream(folder / "notes.txt") << "not a film\n";
  std::ofstream(folder / "empty.mp4");
  {
    // The braces close the file, and so flush it, before any command reads it.
    std::ofstream noise(folder / "noise.mpg", std::ios::binary);
    // A fixed start gives the same noise on each run, so a failure can be had again. The top byte
    // is used because the low bits of such a generator repeat after a short period.
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
      state = state * 1664525u + 1013904223u;
      noise.put(static_cast<char>(state >> 24));
    }
  }
  std::filesystem::create_directory(folder / "folder.mp4");
  ASSERT_EQ(
      RunCommand("ffmpeg -nostdin -v error -f lavfi -i sine=duration=1 " + ShellQuote(folder / "sound.wav")).exitCode,
      0);
  // An MP4 with its index at the front, cut in the middle of its pictures.
  const std::string whole = folder / "whole.mp4";
  // Nothing is coded anew; faststart just moves the index to the front. Cutting the end then takes
  // pictures away and leaves an index that still promises them.
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(MadeFilm("h264_two_audio.mp4")) +
                       " -c copy -movflags +faststart " + ShellQuote(whole))
                .exitCode,
            0);
  std::filesystem::copy_file(whole, folder / "cut.mp4");
  std::filesystem::resize_file(folder / "cut.mp4", std::filesystem::file_size(whole) * 2 / 5);
  // An MP4 without its index (the end cut off).
  std::filesystem::copy_file(MadeFilm("h264_two_audio.mp4"), folder / "noindex.mp4");
  std::filesystem::resize_file(folder / "noindex.mp4", 100000);

  struct Case {
    // An empty message or reason is not compared. The line must still be there, and the first must
    // still begin as the messages about films do.
    std::string file;
    std::string message;
    std::string reason;  // what the second line holds after "FILE: "
    bool probeFails;     // a cut file's headers and first pictures are whole: only the encode sees the cut
  };
  const Case cases[] = {
      {folder / "missing.mp4", "映像ファイルが開けません.", "No such file or directory", true},
      {folder / "notes.txt", "映像ファイルが開けません.", "Invalid data found when processing input", true},
      {folder / "empty.mp4", "映像ファイルが開けません.", "Invalid data found when processing input", true},
      {folder / "noise.mpg", "", "", true},
      {folder / "folder.mp4", "映像ファイルが開けません.", "Is a directory", true},
      {folder / "sound.wav", "映像ファイルに映像がありません.", "no video stream", true},
      {folder / "noindex.mp4", "映像ファイルが開けません.", "", true},
      {folder / "cut.mp4", "映像ファイルが読み取れません.", "the pictures end at", false},
  };
  for (const Case& c : cases) {
    for (const std::string command : {"probe", "encode", "thumbnail"}) {
      // The cut file goes to the encode alone, since probe and thumbnail may well succeed on what
      // is left of it.
      if (command != "encode" && !c.probeFails) continue;
      SCOPED_TRACE(command + " " + c.file);
      const std::string out = folder / ("out_" + command);
      std::string arguments = command + " " + ShellQuote(c.file);
      if (command == "encode") arguments += " --out " + ShellQuote(out);
      if (command == "thumbnail") arguments += " --at 0 --out " + ShellQuote(out + ".jpg");
      const Clock::time_point start = Clock::now();
      const CommandResult run = Helper(arguments);
      EXPECT_LT(SecondsSince(start), 30.0);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      // A failed command prints nothing on stdout, so a program reading the answer there never
      // gets half of one.
      EXPECT_TRUE(run.out.empty()) << run.out;
      const std::vector<std::string> lines = MessageLines(run.err);
      // The first line is for the user, the second names the file and the reason. Both are indexed
      // below, so the count is settled here.
      ASSERT_EQ(lines.size(), 2u) << run.err;
      if (!c.message.empty()) {
        EXPECT_EQ(lines[0], c.message);
      }
      EXPECT_EQ(lines[0].rfind("映像", 0), 0u) << lines[0];
      EXPECT_EQ(lines[1].rfind(c.file + ": ", 0), 0u) << lines[1];
      if (!c.reason.empty()) {
        EXPECT_NE(lines[1].find(c.reason), std::string::npos) << lines[1];
      }
      // Neither the folder of an encode nor the picture of a thumbnail may be left behind by a
      // refusal.
      EXPECT_FALSE(std::filesystem::exists(out));
      EXPECT_FALSE(std::filesystem::exists(out + ".jpg"));
    }
  }
}

TEST(FilmHelperBadInput, AFilmDamagedInsideGivesATitleOrAMessageNeverACrash) {
  // Bytes of the pictures and sound overwritten, the index left whole.
  for (const char* name : {"h264_two_audio.mp4", "dvd.mpg", "hd1080i.ts"}) {
    SCOPED_TRACE(name);
    test::TempFolder folder;
    const std::string damaged = folder / ("damaged_" + std::string(name));
    std::filesystem::copy_file(MadeFilm(name), damaged);
    {
      std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
      const auto size = static_cast<int64_t>(std::filesystem::file_size(damaged));
      uint32_t state = 99;
      // Every 97th byte from one tenth to six tenths of the file is replaced, about 5155 bytes in
      // a file of 1000000. The beginning and the last four tenths stay as they were.
      for (int64_t at = size / 10; at < size * 6 / 10; at += 97) {
        state = state * 1664525u + 1013904223u;
        file.seekp(at);
        file.put(static_cast<char>(state >> 24));
      }
    }
    const std::string out = folder / "title";
    const Clock::time_point start = Clock::now();
    const CommandResult run = Helper("encode " + ShellQuote(damaged) + " --out " + ShellQuote(out));
    EXPECT_LT(SecondsSince(start), 60.0);
    // Either outcome will do, as it depends on what the decoder can mend. A crash shows up as some
    // other exit code and stops the test.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << " " << run.err;
    // Each outcome has to be whole: a refusal gives its two lines and leaves no folder, a success
    // gives a video that can be read.
    if (run.exitCode == 1) {
      EXPECT_EQ(MessageLines(run.err).size(), 2u) << run.err;
      EXPECT_FALSE(std::filesystem::exists(out));
    } else {
      const Json video = test::ProbeWithFfprobe(out + "/video.m2v");
      ASSERT_EQ(video["streams"].size(), 1u);
      EXPECT_EQ(video["streams"][0]["width"], 720);
    }
  }
}

TEST(FilmHelperEncode, AClockJumpInATransportStreamJoinsItsTwoSides) {
  // Two one-second pieces, the second's clock 500 s on, one after the other.
  test::TempFolder folder;
  const std::string make =
      "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=1 "
      "-f lavfi -i sine=duration=1:sample_rate=48000 -c:v mpeg2video -c:a mp2 ";
  ASSERT_EQ(RunCommand(make + ShellQuote(folder / "a.ts")).exitCode, 0);
  // The offset moves the time stamps and leaves the pictures alone, so b.ts begins 500 s on.
  ASSERT_EQ(RunCommand(make + "-output_ts_offset 500 " + ShellQuote(folder / "b.ts")).exitCode, 0);
  // A transport stream is a row of independent packets, so two files can be joined by writing one
  // after the other.
  ASSERT_EQ(RunCommand("cat " + ShellQuote(folder / "a.ts") + " " + ShellQuote(folder / "b.ts") + " > " +
                       ShellQuote(folder / "joined.ts"))
                .exitCode,
            0);
  const film::TitleStreams title = Encode(folder / "joined.ts", folder / "title");
  // 30 pictures from each piece. Had the jump been taken for real time, filling 500 s would have
  // added some 15000 pictures.
  EXPECT_NEAR(title.video.frameCount, 60, 2);
  ASSERT_EQ(title.audio.size(), 1u);
  const Json sound = test::ProbeWithFfprobe(title.audio[0].file);
  // The sound has to close the same gap, or it would be far longer than the pictures.
  EXPECT_NEAR(std::stod(sound["format"]["duration"].get<std::string>()), title.durationTicks / 90000.0, 0.04);
}

TEST(FilmHelperBadInput, AnOutputThatCannotBeMadeIsRefusedWithItsReason) {
  test::TempFolder folder;
  // An ordinary file stands where a folder is needed, so nothing can be made below it. The space
  // in its name tries the quoting too.
  std::ofstream(folder / "a file") << "x";
  const std::string out = folder / "a file/title";
  const CommandResult run = Helper("encode " + ShellQuote(MadeFilm("standard43.mp4")) + " --out " + ShellQuote(out));
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = MessageLines(run.err);
  ASSERT_EQ(lines.size(), 2u) << run.err;
  EXPECT_EQ(lines[0], "出力ファイルが書き込めません.");
  // The line names the output here and not the film, as it is the output that failed.
  EXPECT_EQ(lines[1].rfind(out + ": ", 0), 0u) << lines[1];
  const CommandResult thumbnail = Helper("thumbnail " + ShellQuote(MadeFilm("standard43.mp4")) + " --at 0 --out " +
                                         ShellQuote(folder / "a file/t.jpg"));
  EXPECT_EQ(thumbnail.exitCode, 1);
  EXPECT_EQ(MessageLines(thumbnail.err).front(), "出力ファイルが書き込めません.");
}

TEST(FilmHelperBadInput, UsageErrorsExitTwo) {
  // x.mp4 need not exist: 2 means that the command line was refused, where a film that cannot be
  // opened gives 1. Among the cases are a colour of five digits, a colour without its seconds, an
  // empty entry between two chapters, a thumbnail without --at, and a film given together with a
  // colour.
  for (const std::string arguments :
       {"", "play x.mp4", "probe", "encode x.mp4", "encode x.mp4 --out d --aspect 5:4",
        "encode --colour 12345 --seconds 1 --out d", "encode --colour 102030 --out d",
        "encode x.mp4 --out d --chapters 1,,2", "thumbnail x.mp4 --out t.jpg",
        "encode x.mp4 --colour 102030 --seconds 1 --out d", "encode x.mp4 --out d --video-rate fast"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Helper(arguments).exitCode, 2);
  }
}

TEST(FilmHelperBadInput, ABudgetThatRunsOutEndsTheEncodeWithAMessage) {
  test::TempFolder folder;
  const std::string out = folder / "title";
  const CommandResult run =
      Helper("encode " + ShellQuote(MadeFilm("long_small.mp4")) + " --out " + ShellQuote(out) + " --budget 0.3");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = MessageLines(run.err);
  ASSERT_EQ(lines.size(), 2u) << run.err;
  // Running out of time has a message of its own, so it is not mistaken for a damaged film.
  EXPECT_EQ(lines[0], "映像の処理が時間内に終わりません.");
  EXPECT_NE(lines[1].find("time budget exceeded"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// ---------------------------------------------------------------- stopping

TEST(FilmHelperStop, SigtermStopsAnEncodeWithinASecondAndRemovesWhatItWrote) {
  // A folder the helper made goes away as a whole. One that was there before stays with what it
  // held, and loses just the files the helper wrote.
  for (const bool folderExisted : {false, true}) {
    SCOPED_TRACE(folderExisted ? "into a folder that was there" : "into a new folder");
    test::TempFolder folder;
    const std::string out = folder / "title";
    if (folderExisted) {
      std::filesystem::create_directory(out);
      std::ofstream(out + "/keep.txt") << "mine\n";
    }
    // The strings are made before the fork, so the child has little left to do before it becomes
    // the helper.
    const std::string film = MadeFilm("long_small.mp4");
    const std::string err = folder / "err.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The new stderr carries over into the helper, which lets the parent follow the progress
      // lines in the file while it runs.
      freopen(err.c_str(), "w", stderr);
      // The helper is started without a shell in between, so child is its own process number and
      // SIGTERM reaches it directly.
      execl(kHelper.c_str(), kHelper.c_str(), "encode", film.c_str(), "--out", out.c_str(), nullptr);
      // Reached only if execl fails. _exit leaves at once, without running the test program's own
      // exit work a second time in the child.
      _exit(127);
    }
    // Wait until it is encoding (a progress line).
    const Clock::time_point start = Clock::now();
    // The file is read afresh every 20 ms, for up to 30 s, until the first progress line is there.
    while (SecondsSince(start) < 30) {
      std::ifstream in(err);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("progress ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Makes sure that there is something to remove; without it the checks after the signal could
    // pass on an encode that had written nothing.
    ASSERT_TRUE(std::filesystem::exists(out + "/video.m2v"));
    // A failed ASSERT leaves just the function it stands in, so the macro is needed to end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSigterm(child));
    if (folderExisted) {
      EXPECT_TRUE(std::filesystem::exists(out + "/keep.txt"));
      EXPECT_FALSE(std::filesystem::exists(out + "/video.m2v"));
      EXPECT_FALSE(std::filesystem::exists(out + "/audio_0.ac3"));
      EXPECT_FALSE(std::filesystem::exists(out + "/title.json"));
    } else {
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

TEST(FilmHelperStop, AReadThatNeverReturnsStillEndsOnSigtermAndPastTheBudget) {
  // A named pipe nobody writes to: opening it waits for ever.
  test::TempFolder folder;
  const std::string pipe = folder / "film.mpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const Clock::time_point start = Clock::now();
  const CommandResult timed = Helper("probe " + ShellQuote(pipe) + " --budget 0.5");
  // The budget is half a second. The rest is room for starting the program on a busy machine.
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(timed.exitCode, 1);
  const std::vector<std::string> lines = MessageLines(timed.err);
  ASSERT_EQ(lines.size(), 2u) << timed.err;
  EXPECT_EQ(lines[0], "映像の処理が時間内に終わりません.");
  EXPECT_EQ(lines[1], pipe + ": time budget exceeded");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No budget this time, so the signal is what has to end it.
    execl(kHelper.c_str(), kHelper.c_str(), "probe", pipe.c_str(), nullptr);
    _exit(127);
  }
  // Gives the child time to become the helper and to reach the pipe. A SIGTERM before the helper
  // can catch it would kill the process, and the check for an ordinary exit would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectEndsOnSigterm(child);
}

TEST(FilmHelperStop, TheClientsCancelStopsTheHelperWithinASecond) {
  test::TempFolder folder;
  film::EncodeRequest request;
  request.filmHostPath = MadeFilm("long_small.mp4");
  request.outFolder = folder / "title";
  // The clock's zero stands for "not cancelled yet"; the callback sets it once and the test
  // measures from it.
  Clock::time_point cancelled{};
  const film::EncodeResult result = film::EncodeTitle(
      request, {},
      [&] {
        // Cancelling waits for video.m2v, so the encode is under way and has a file to remove.
        // From then on the callback goes on answering true, and the noted time does not move.
        if (cancelled == Clock::time_point{} && std::filesystem::exists(request.outFolder + "/video.m2v")) {
          cancelled = Clock::now();
        }
        return cancelled != Clock::time_point{};
      },
      kHelper);
  // An encode that came to its end before the cancel took hold would report something else and
  // fail here.
  EXPECT_EQ(result.end, film::HelperEnd::Cancelled);
  EXPECT_LT(SecondsSince(cancelled), 1.0);
  // The helper made this folder itself, so it goes too, as after SIGTERM.
  EXPECT_FALSE(std::filesystem::exists(request.outFolder));
}

}  // namespace
}  // namespace brambling
