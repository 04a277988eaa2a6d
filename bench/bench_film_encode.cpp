// The film helper encoding a title: a minute of 1080p H.264 with stereo AAC
// to MPEG-2 720 x 480 and AC-3, wall time, pictures per second and the
// helper's peak memory (its maximum resident set, from wait4).
//
//   build/bench/bench_film_encode
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>

#include "film/title_streams.h"
#include "support/film_fixtures.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

void BM_EncodeOneMinuteOf1080p(benchmark::State& state) {
  const std::string film = test::MadeFilm("bench_1080p_60s.mp4");
  const std::string helper = BRAMBLING_FILM_HELPER;
  long peakKilobytes = 0;
  int64_t pictures = 0;
  for (auto _ : state) {
    test::TempFolder folder;
    const std::string out = folder / "title";
    const pid_t child = fork();
    if (child == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      execl(helper.c_str(), helper.c_str(), "encode", film.c_str(), "--out", out.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the helper failed");
      return;
    }
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    film::TitleStreams title;
    std::string error;
    film::ReadTitleStreams(out + "/title.json", title, error);
    pictures = title.video.frameCount;
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["pictures_per_s"] = benchmark::Counter(
      static_cast<double>(pictures) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKilobytes) / 1024.0;
}
BENCHMARK(BM_EncodeOneMinuteOf1080p)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();
