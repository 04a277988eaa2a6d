// The disc preview on a built disc: four title-menu pages and a root menu
// in each of two title sets over photo-like JPEG backgrounds (plasma
// pictures), and a 60-second main feature (mainFeatureLength 120,
// chapterInterval 12) shown from ten such pictures.
//
//   BM_PlayStartToFirstStill  opening the disc, First Play to the title menu
//                             still, its picture composed
//   BM_KeyToNextStill         a key (enter: to the VTS 1 root menu, or the
//                             title-menu key back) to the next still shown
//   BM_MainFeatureDecoding    title 1 played through, every picture decoded
//                             and taken (composing only at the end); the
//                             realtime counter is the feature's playing time
//                             over the CPU time, on one core
//
//   build/bench/bench_preview
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "base/sjis.h"
#include "nav/button_command.h"
#include "preview/disc_preview.h"
#include "support/driver_discs.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

constexpr int kPictures = 10;
constexpr int kMainFeatureHalfSeconds = 120;

struct Fixture {
  test::TempFolder dir;
  std::string error;
  std::string disc;
  Fixture() {
    const std::string photos = dir / "photos";
    std::filesystem::create_directories(photos);
    for (int i = 0; i < kPictures; ++i) {
      char command[512];
      std::snprintf(command, sizeof command,
                    "convert -seed %d -size 720x480 plasma:fractal -blur 0x1 -quality 90 '%s/PHOTO%02d.JPG'", 11 + i,
                    photos.c_str(), i);
      if (std::system(command) != 0) {
        error = "ImageMagick convert failed";
        return;
      }
    }
    auto project = test::NewDriverProject(kMainFeatureHalfSeconds, 12);
    project->mainFeatureSource = static_cast<int32_t>(0x80000000u);
    project->playbackPattern = 4;  // every title returns to the title menu
    SetFieldText(project->inputFolder, test::ZDrive(photos));
    int photo = 0;
    auto page = [&](int domain, int vtsIndex, std::initializer_list<test::TestButton> buttons) {
      const int p = test::AppendPage(*project, domain, vtsIndex, KindRoot, buttons);
      char name[32];
      std::snprintf(name, sizeof name, "/PHOTO%02d.JPG", photo++ % kPictures);
      test::SetBackgroundPicture(*project, p, test::ZDrive(photos + name));
    };
    for (int i = 0; i < 4; ++i) page(TitleMenu, 0, {{RootMenu, 0, 0}, {PlayTitle, 0}, {PlayTitle, 1}});
    page(TitleSet, 0, {{TitleMenuOrVmgmPgc, 0}, {PlayVtsTitle, 0}});
    page(TitleSet, 1, {{TitleMenuOrVmgmPgc, 0}, {PlayVtsTitle, 0}});
    std::string report;
    if (!test::BuildDiscInto(*project, dir, &report)) {
      error = "build failed: " + report;
      return;
    }
    disc = dir / "VIDEO_TS";
  }
};

Fixture& Disc() {
  static Fixture fixture;
  return fixture;
}

// Runs to the next endless still; false on stop or error.
bool ToStill(DiscPreview& preview, long* pictures = nullptr) {
  for (;;) {
    const PreviewEvent e = preview.Next();
    if (e.kind == PreviewEventKind::Picture && pictures) ++*pictures;
    if (e.kind == PreviewEventKind::Still) {
      if (preview.state().still == kEndlessStill) return true;
      preview.EndStill();
    }
    if (e.kind == PreviewEventKind::Stop || e.kind == PreviewEventKind::Error) return false;
  }
}

void BM_PlayStartToFirstStill(benchmark::State& state) {
  Fixture& f = Disc();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::string error;
    auto preview = DiscPreview::Open(f.disc, &error);
    if (!preview || !ToStill(*preview)) {
      state.SkipWithError("no still");
      return;
    }
    benchmark::DoNotOptimize(preview->picture().y.data());
  }
}
BENCHMARK(BM_PlayStartToFirstStill)->Unit(benchmark::kMillisecond);

void BM_KeyToNextStill(benchmark::State& state) {
  Fixture& f = Disc();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::string error;
  auto preview = DiscPreview::Open(f.disc, &error);
  if (!preview || !ToStill(*preview)) {
    state.SkipWithError("no still");
    return;
  }
  bool inTitleMenu = true;
  for (auto _ : state) {
    // Button 1 of the title menu: the root menu of title set 1; from there
    // the title-menu key comes back.
    preview->Press(inTitleMenu ? RemoteKey::Enter : RemoteKey::TitleMenu);
    if (!ToStill(*preview)) {
      state.SkipWithError("no still");
      return;
    }
    benchmark::DoNotOptimize(preview->picture().y.data());
    inTitleMenu = !inTitleMenu;
  }
}
BENCHMARK(BM_KeyToNextStill)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void BM_MainFeatureDecoding(benchmark::State& state) {
  Fixture& f = Disc();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  long pictures = 0;
  double cpu = 0;
  for (auto _ : state) {
    std::string error;
    auto preview = DiscPreview::Open(f.disc, &error);
    if (!preview || !ToStill(*preview)) {
      state.SkipWithError("no still");
      return;
    }
    preview->Press(RemoteKey::Down);  // button 2: title 1
    const double start = CpuSeconds();
    long shown = 0;
    if (preview->Press(RemoteKey::Enter).activated) ToStill(*preview, &shown);
    cpu += CpuSeconds() - start;
    benchmark::DoNotOptimize(preview->picture().y.data());
    pictures += shown;
  }
  state.counters["pictures"] = static_cast<double>(pictures) / state.iterations();
  // Playing time of the pictures (29.97 per second) over the CPU time.
  state.counters["realtime"] = (static_cast<double>(pictures) * 1001.0 / 30000.0) / cpu;
}
BENCHMARK(BM_MainFeatureDecoding)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brambling
BENCHMARK_MAIN();
