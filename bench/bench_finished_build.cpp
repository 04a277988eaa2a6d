// The whole finished build as a user runs it: two minutes of 720 x 480
// H.264 with two stereo AAC streams chosen with `brambling titles`, then
// `brambling build --finished --iso`: wall time, seconds of film per second,
// the disc's sectors, and the peak memory of the program and of the helpers
// it runs (the largest resident set among its children, from wait4).
//
//   build/bench/bench_finished_build
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/outside_program.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

constexpr int kFilmSeconds = 120;

struct Run {
  bool ok = false;
  long peakKilobytes = 0;  // the program and its children
};

Run RunBrambling(const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    std::vector<char*> argv;
    static const std::string exe = BRAMBLING_EXE;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  rusage children = {};
  getrusage(RUSAGE_CHILDREN, &children);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, std::max(usage.ru_maxrss, children.ru_maxrss)};
}

void BM_FinishedBuildOfTwoMinutes(benchmark::State& state) {
  test::TempFolder folder;
  const std::string film = folder / "film.mp4";
  const test::CommandResult made = test::RunCommand(
      "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=" +
      std::to_string(kFilmSeconds) + " -f lavfi -i sine=frequency=440:duration=" + std::to_string(kFilmSeconds) +
      " -f lavfi -i sine=frequency=660:duration=" + std::to_string(kFilmSeconds) +
      " -map 0 -map 1 -map 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 " + test::ShellQuote(film));
  const std::string home = folder / "home";
  const std::string project = folder / "disc.prj";
  if (made.exitCode != 0 || !RunBrambling({"make-example", project, "--home", home}).ok ||
      !RunBrambling({"titles", project, "--vts", "1", "--video", film, "--every", "1", "--home", home}).ok) {
    state.SkipWithError("the film or the project could not be made");
    return;
  }
  long peak = 0;
  uint64_t sectors = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(folder / "out");
    const Run built = RunBrambling({"build", project, "--finished", "--output", folder / "out/VIDEO_TS", "--iso",
                                    folder / "disc.iso", "--home", home});
    if (!built.ok) {
      state.SkipWithError("the build failed");
      return;
    }
    peak = std::max(peak, built.peakKilobytes);
    sectors = std::filesystem::file_size(folder / "disc.iso") / 2048;
  }
  state.counters["film_seconds_per_second"] = benchmark::Counter(
      static_cast<double>(kFilmSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["image_sectors"] = static_cast<double>(sectors);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_FinishedBuildOfTwoMinutes)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();
