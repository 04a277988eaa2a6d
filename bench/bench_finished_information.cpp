// The finished disc's information files for long titles: one title set of
// a three-hour film (21,600 VOBUs of 0.5 s, 99 chapters, two audio
// streams) built in memory, and a disc of eight such title sets written to
// a temporary folder with the video manager reading them back.
//
//   build/bench/bench_finished_information
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disc/finished_information.h"
#include "model/project.h"
#include "support/ifo_disc.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

constexpr int64_t kVobuTicks = 15 * 3003;

FinishedTitleLayout LongTitle(int vobus, int chapters) {
  FinishedTitleLayout title;
  const uint32_t vobuSectors = 120;
  for (int i = 0; i < vobus; ++i) {
    FinishedVobu vobu;
    vobu.firstSector = static_cast<uint32_t>(i) * vobuSectors;
    vobu.lastSector = vobu.firstSector + vobuSectors - 1;
    vobu.startPts = i * kVobuTicks;
    vobu.endPts = (i + 1) * kVobuTicks;
    vobu.cell = static_cast<int>(static_cast<int64_t>(i) * chapters / vobus);
    title.vobus.push_back(vobu);
  }
  for (int c = 0; c < chapters; ++c) {
    FinishedCell cell;
    cell.vobId = 1;
    cell.cellId = c + 1;
    bool first = true;
    for (const FinishedVobu& vobu : title.vobus) {
      if (vobu.cell != c) continue;
      if (first) {
        cell.firstSector = vobu.firstSector;
        cell.startPts = vobu.startPts;
        first = false;
      }
      cell.lastVobuStartSector = vobu.firstSector;
      cell.lastSector = vobu.lastSector;
      cell.endPts = vobu.endPts;
    }
    title.cells.push_back(cell);
  }
  for (uint32_t left = static_cast<uint32_t>(vobus) * vobuSectors, per = kMaxVobFileSectors / vobuSectors * vobuSectors;
       left > 0; left -= std::min(left, per))
    title.vobFileSectors.push_back(std::min(left, per));
  title.durationTicks = vobus * kVobuTicks;
  film::AudioStreamInfo en, ja;
  en.language = "en";
  ja.language = "ja";
  ja.channels = 6;
  title.streams.audio = {en, ja};
  return title;
}

void BM_ThreeHourTitleSet(benchmark::State& state) {
  std::unique_ptr<Project> project = test::NewDiscProject();
  const FinishedTitleLayout title = LongTitle(21600, 99);
  const MenuLayout menus{};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> file = BuildFinishedVtsInformation(*project, menus, title, 0, 1, {});
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["ifo_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ThreeHourTitleSet)->Unit(benchmark::kMillisecond);

void BM_EightTitleSetDisc(benchmark::State& state) {
  std::unique_ptr<Project> project = test::NewDiscProject();
  const std::vector<FinishedTitleLayout> titles(8, LongTitle(21600, 99));
  test::TempFolder temp;
  const std::string folder = temp.slash() + "VIDEO_TS/";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    std::string failed;
    if (WriteFinishedInformation(*project, MenuLayout{}, titles, {}, folder, failed) != kFinishedInformationWritten)
      state.SkipWithError(failed.c_str());
  }
}
BENCHMARK(BM_EightTitleSetDisc)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();
