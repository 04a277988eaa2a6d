// The finished title multiplexer on a two-minute film: MPEG-2 at 6 Mbit/s
// (peak 9) in GOPs of 15 and two AC-3 streams (192 and 448 kbit/s), made
// once by ffmpeg in a temporary folder. One iteration multiplexes the
// title into VOB sectors handed to a sink that only counts them (the
// schedule, the NAV packs and the pack writing; no disk); sectors_per_s
// and film_x (seconds of film per second of work) say how fast;
// peak_rss_MiB is the process's peak resident size (the streams are mapped,
// not read into memory). BM_CheckTitle times the checker's replay of the
// same VOB.
//
//   build/bench/bench_finished_mux
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "film/title_streams.h"
#include "mux/finished_title_mux.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

constexpr int kSeconds = 120;

struct Film {
  test::TempFolder folder;
  film::TitleStreams title;
  bool made = false;
  Film() {
    const std::string f = folder.path();
    const std::string seconds = std::to_string(kSeconds);
    made = test::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t " + seconds +
                            " -c:v mpeg2video -g 15 -flags +cgop -sc_threshold 1000000000 -b:v 6M -maxrate 9M "
                            "-bufsize 1835008 -f mpeg2video " +
                            test::ShellQuote(f + "/v.m2v"))
                   .exitCode == 0 &&
           test::RunCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000 -t " + seconds +
                            " -ac 2 -c:a ac3 -b:a 192k -f ac3 " + test::ShellQuote(f + "/a0.ac3"))
                   .exitCode == 0 &&
           test::RunCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=220:sample_rate=48000 -t " + seconds +
                            " -ac 6 -c:a ac3 -b:a 448k -f ac3 " + test::ShellQuote(f + "/a1.ac3"))
                   .exitCode == 0;
    title.video.file = f + "/v.m2v";
    film::AudioStreamInfo a0, a1;
    a0.file = f + "/a0.ac3";
    a1.file = f + "/a1.ac3";
    a1.channels = 6;
    a1.lfe = true;
    a1.bitRate = 448000;
    title.audio = {a0, a1};
    title.chapterFrames = {0};
    for (int64_t frame = 1800; frame < kSeconds * 30; frame += 1800) title.chapterFrames.push_back(frame);
  }
};

Film& TheFilm() {
  static Film film;
  return film;
}

std::vector<uint8_t> Multiplex(benchmark::State& state, bool keep, int64_t& sectors) {
  std::vector<uint8_t> vob;
  FinishedTitleLayout layout;
  std::string error;
  const FinishedMuxStatus status = MultiplexFinishedTitle(
      TheFilm().title,
      [&](int, const uint8_t* sector) {
        ++sectors;
        if (keep) vob.insert(vob.end(), sector, sector + 2048);
        return true;
      },
      layout, {}, error);
  if (status != FinishedMuxStatus::Done) state.SkipWithError(error.c_str());
  return vob;
}

void BM_MultiplexTitle(benchmark::State& state) {
  if (!TheFilm().made) {
    state.SkipWithError("ffmpeg could not make the film");
    return;
  }
  int64_t sectors = 0;
  for (auto _ : state) Multiplex(state, false, sectors);
  state.counters["sectors_per_s"] = benchmark::Counter(static_cast<double>(sectors), benchmark::Counter::kIsRate);
  state.counters["film_x"] = benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_MultiplexTitle)->Unit(benchmark::kMillisecond)->Iterations(3);

// The checker's replay of the same title (the VOB held in memory).
void BM_CheckTitle(benchmark::State& state) {
  if (!TheFilm().made) {
    state.SkipWithError("ffmpeg could not make the film");
    return;
  }
  int64_t sectors = 0;
  const std::vector<uint8_t> vob = Multiplex(state, true, sectors);
  for (auto _ : state) {
    const test::SystemTargetReport report = test::CheckSystemTargetModel(vob);
    if (!report.ok) state.SkipWithError(report.violation.c_str());
  }
}
BENCHMARK(BM_CheckTitle)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();
