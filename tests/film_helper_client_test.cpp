// The film helper's client without the helper: the command line it passes,
// the probe answer it reads, and how it runs, stops and times out a child.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "film/film_helper_client.h"
#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using film::DisplayAspect;
using film::EncodeArguments;
using film::EncodeRequest;
using film::FilmProbe;
using film::ReadProbeAnswer;
using Clock = std::chrono::steady_clock;

// Writes an executable shell script into the folder and returns its path. The stream is a
// temporary, so it is flushed and closed at the end of its statement. Without that, the script
// could be run incomplete, or the system could refuse to execute a file still open for writing.
std::string Script(const test::TempFolder& folder, const std::string& name, const std::string& body) {
  const std::string path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}

// The steady clock keeps the time bounds below unaffected by changes to the system time.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(FilmHelperClient, EncodeArgumentsFollowTheRequest) {
  struct Case {
    EncodeRequest request;
    std::vector<std::string> expected;
  };
  EncodeRequest film;
  film.filmHostPath = "/films/a b.mp4";
  film.outFolder = "/tmp/t1";
  // A copy of the plain request, so the two cases differ only in the optional settings. The plain
  // one shows that a setting left at its default adds no argument.
  EncodeRequest marked = film;
  marked.aspect = DisplayAspect::Wide16x9;
  marked.chapterTicks = {900000, 1800000};
  marked.videoBitRate = 5000000;
  marked.maxBitRate = 8000000;
  marked.budgetSeconds = 120;
  marked.jobs = 3;
  // With no film path, the colour and its length take the path's place ahead of the output folder.
  // The colour is passed as six hexadecimal digits without a prefix, and 2.5 seconds as 2.500.
  EncodeRequest colour;
  colour.outFolder = "/tmp/t2";
  colour.colourRgb = 0x1080FF;
  colour.colourSeconds = 2.5;
  colour.aspect = DisplayAspect::Standard4x3;
  const Case cases[] = {
      {film, {"encode", "/films/a b.mp4", "--out", "/tmp/t1"}},
      {marked,
       {"encode", "/films/a b.mp4", "--out", "/tmp/t1", "--aspect", "16:9", "--chapters", "900000,1800000",
        "--video-rate", "5000000", "--max-rate", "8000000", "--budget", "120.000", "--jobs", "3"}},
      {colour, {"encode", "--colour", "1080FF", "--seconds", "2.500", "--out", "/tmp/t2", "--aspect", "4:3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeArguments(c.request), c.expected);
}

TEST(FilmHelperClient, ProbeAnswerIsRead) {
  const std::string answer = R"({"file": "/f/a.mp4", "duration_ticks": 270270,
    "video": {"codec": "h264", "width": 1920, "height": 1080, "frame_rate": [30000, 1001],
              "interlaced": false, "top_field_first": false, "display_aspect": [16, 9]},
    "audio": [{"index": 1, "codec": "aac", "channels": 2, "sample_rate": 44100, "bit_rate": 128000, "language": "eng"},
              {"index": 2, "codec": "ac3", "channels": 6, "sample_rate": 48000, "bit_rate": 448000, "language": ""}],
    "dvd_ready": false})";
  FilmProbe probe;
  std::string error;
  ASSERT_TRUE(ReadProbeAnswer(answer, probe, error)) << error;
  EXPECT_EQ(probe.file, "/f/a.mp4");
  EXPECT_EQ(probe.durationTicks, 270270);
  EXPECT_EQ(probe.video.codec, "h264");
  EXPECT_EQ(probe.video.width, 1920);
  EXPECT_EQ(probe.video.frameRateNum, 30000);
  EXPECT_EQ(probe.video.frameRateDen, 1001);
  EXPECT_EQ(probe.video.displayAspectNum, 16);
  ASSERT_EQ(probe.audio.size(), 2u);
  EXPECT_EQ(probe.audio[0].language, "eng");
  EXPECT_EQ(probe.audio[1].channels, 6);
  EXPECT_EQ(probe.audio[1].bitRate, 448000);
  EXPECT_FALSE(probe.dvdReady);
}

TEST(FilmHelperClient, AnswersThatAreNoFilmDescriptionAreRefused) {
  // In turn: nothing, no JSON, JSON that is not an object, an object without a video entry, a
  // video entry that is not an object, and a width of the wrong type. Each must also leave an
  // error text.
  for (const std::string answer :
       {"", "not json", "[]", R"({"file": "x"})", R"({"video": 3})", R"({"video": {"width": "wide"}})"}) {
    FilmProbe probe;
    std::string error;
    EXPECT_FALSE(ReadProbeAnswer(answer, probe, error)) << answer;
    EXPECT_FALSE(error.empty()) << answer;
  }
}

TEST(FilmHelperClient, WithoutAHelperBesideTheProgramEveryCallSaysSo) {
  // The test program's folder holds no helper (the build tree's is beside
  // the main program, one folder up).
  if (film::FindFilmHelper()) GTEST_SKIP() << "a helper is installed at " << *film::FindFilmHelper();
  const film::ProbeResult probe = film::ProbeFilm("/films/a.mp4");
  EXPECT_EQ(probe.end, film::HelperEnd::NotFound);
  EXPECT_EQ(probe.message, "映像ツールが見つかりません.");
  EncodeRequest request;
  request.filmHostPath = "/films/a.mp4";
  request.outFolder = "/nonexistent/out";
  EXPECT_EQ(film::EncodeTitle(request).end, film::HelperEnd::NotFound);
  EXPECT_EQ(film::MakeThumbnail("/films/a.mp4", 0, "/nonexistent/a.jpg").end, film::HelperEnd::NotFound);
  for (const std::string& candidate : film::FilmHelperCandidates()) {
    EXPECT_EQ(std::filesystem::path(candidate).filename(), "brambling-film");
    EXPECT_TRUE(std::filesystem::path(candidate).is_absolute());
  }
}

TEST(FilmHelperClient, AHelperThatCrashesOrAnswersNonsenseIsNotASuccess) {
  test::TempFolder folder;
  // Death by a signal, an unreadable answer with exit status 0, and the unexpected status 7 all
  // count as a crash. Status 1 is a reported failure, whose message is the first error line that
  // is not progress. Status 130 means cancelled.
  const struct {
    const char* body;
    film::HelperEnd end;
    const char* message;
  } cases[] = {
      {"kill -SEGV $$\n", film::HelperEnd::Crashed, "映像ツールが異常終了しました."},
      {"echo '{not json'\n", film::HelperEnd::Crashed, "映像ツールが異常終了しました."},
      {"exit 7\n", film::HelperEnd::Crashed, "映像ツールが異常終了しました."},
      {"printf 'progress 1 2\\n映像ファイルが開けません.\\n/f/a.mp4: No such file\\n' >&2; exit 1\n",
       film::HelperEnd::Failed, "映像ファイルが開けません."},
      {"exit 130\n", film::HelperEnd::Cancelled, "中止しました."},
  };
  // Numbers the scripts from 0 in table order. The check after the loop runs helper3.sh, the
  // fourth row, so a row inserted before that one must change the name there too.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string helper = Script(folder, "helper" + std::to_string(n++) + ".sh", c.body);
    const film::ProbeResult result = film::ProbeFilm("/f/a.mp4", 10, helper);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.message, c.message);
    EXPECT_FALSE(result.ok());
  }
  // The error line after the message arrives separately as the reason.
  const film::ProbeResult failed = film::ProbeFilm("/f/a.mp4", 10, folder / "helper3.sh");
  EXPECT_EQ(failed.reason, "/f/a.mp4: No such file");
}

TEST(ChildProcess, OutputAndErrorLinesAndExitStatusArrive) {
  test::TempFolder folder;
  // The last error line has no newline and must still be delivered. Echoing the first argument
  // shows that "a b" arrives as one argument, not split at the space.
  const std::string program =
      Script(folder, "talk.sh", "echo out1; echo err1 >&2; printf 'err2' >&2; echo \"$1\"; exit 3\n");
  std::vector<std::string> seen;
  // The members are, in order, the program, its arguments, the receiver of error lines, the stop
  // question and the budget in seconds.
  ChildRun run{program, {"a b"}, [&](const std::string& line) { seen.push_back(line); }, {}, 0};
  const ChildEnd end = RunChild(run);
  ASSERT_TRUE(end.started);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 3);
  EXPECT_EQ(end.output, "out1\na b\n");
  EXPECT_EQ(end.errorLines, (std::vector<std::string>{"err1", "err2"}));
  EXPECT_EQ(seen, end.errorLines);
}

TEST(ChildProcess, AStopRequestEndsEvenAChildThatIgnoresSigtermWithinASecondOrSo) {
  test::TempFolder folder;
  // The empty trap makes the shell ignore SIGTERM, and each sleep it starts inherits that, so a
  // stronger signal is needed to end the loop.
  const std::string program = Script(folder, "stubborn.sh", "trap '' TERM\nwhile :; do sleep 0.05; done\n");
  const Clock::time_point start = Clock::now();
  // The stop question turns true after 0.2 seconds. The budget of 0 sets no limit, so the end must
  // come from the stop request.
  ChildRun run{program, {}, {}, [&] { return SecondsSince(start) > 0.2; }, 0};
  const ChildEnd end = RunChild(run);
  EXPECT_TRUE(end.stopped);
  EXPECT_FALSE(end.exited);
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(ChildProcess, TheBudgetEndsAHungChild) {
  test::TempFolder folder;
  // Because of exec, sleep replaces the shell and receives the signal itself. Otherwise the shell
  // could die alone and leave a sleep holding the output open for 30 seconds.
  const std::string program = Script(folder, "hang.sh", "exec sleep 30\n");
  const Clock::time_point start = Clock::now();
  ChildRun run{program, {}, {}, {}, 0.3};
  const ChildEnd end = RunChild(run);
  EXPECT_TRUE(end.timedOut);
  // Sleep does not ignore SIGTERM, so the first, milder signal is the one that ends it.
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(ChildProcess, AProgramThatDoesNotExistDoesNotStart) {
  ChildRun run{"/nonexistent/brambling-film", {}, {}, {}, 0};
  const ChildEnd end = RunChild(run);
  // A failed start is told apart from a child that ran and failed, and carries its own error text.
  EXPECT_FALSE(end.started);
  EXPECT_FALSE(end.startError.empty());
}

}  // namespace
}  // namespace brambling
