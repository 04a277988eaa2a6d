// The VOB files of a build: a 10-page menu with photo-like JPEG backgrounds
// (four title-menu pages, three pages each in title sets 1 and 2, six menu
// buttons a page) and a 60-second main feature (mainFeatureLength 120,
// chapterInterval 12) shown from the same ten pictures in an input folder.
// One iteration is BuildMenuVobs + BuildMainFeatureVob; peak_rss_MiB is the
// process's peak resident size after the runs (getrusage); menus_ms and
// main_ms split the time between the two builders.
//
//   build/bench/bench_vob_builders   (five repetitions: mean, median, stddev)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/build_host.h"
#include "base/sjis.h"
#include "mux/source_list.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "platform/jpeg_module.h"
#include "support/outside_program.h"
#include "support/vob_build_fixtures.h"

namespace brambling {
namespace {

using test::VobBuildSetup;

constexpr int kPictures = 10;

// Ten different plasma pictures with a little blur: detail over the whole
// frame, like photographs.
bool MakePictures(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kPictures; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "PHOTO%02d.JPG", i);
    const std::string command = "convert -seed " + std::to_string(11 + i) +
                                " -size 720x480 plasma:fractal -blur 0x1 -quality 90 " +
                                test::ShellQuote(folder + "/" + name);
    if (test::RunCommand(command).exitCode != 0) return false;
  }
  return true;
}

void SetUpProject(VobBuildSetup& setup, const std::string& pictureFolder) {
  Project& project = *setup.project;
  const struct {
    int domain, vtsIndex, kind;
  } pages[] = {{TitleMenu, 0, KindRoot},   {TitleMenu, 0, KindRoot}, {TitleMenu, 0, KindRoot},
               {TitleMenu, 0, KindRoot},   {TitleSet, 0, KindRoot},  {TitleSet, 0, KindChapter},
               {TitleSet, 0, KindChapter}, {TitleSet, 1, KindRoot},  {TitleSet, 1, KindChapter},
               {TitleSet, 1, KindChapter}};
  int i = 0;
  for (const auto& p : pages) {
    const int page = setup.AddPage(p.domain, p.vtsIndex, p.kind);
    MenuPage& record = project.pages[page];
    record.background = static_cast<int32_t>(0x80000000u);
    char name[32];
    std::snprintf(name, sizeof name, "PHOTO%02d.JPG", i++);
    SetFieldText(record.backgroundPath, test::ZDrive(pictureFolder + "/" + name));
    record.menuButtonCount = 6;
  }
  project.mainFeatureLength = 120;
  project.chapterInterval = 12;
  project.mainFeatureSource = static_cast<int32_t>(0x80000000u);
  project.sourceListMode = 0;
  CompileButtonCommands(project);
}

// Pictures, project and source list, made once for all repetitions.
struct Fixture {
  VobBuildSetup setup;
  std::string error;
  Fixture() {
    const std::string pictures = setup.folder.File("photos");
    if (!MakePictures(pictures)) {
      error = "ImageMagick convert failed";
      return;
    }
    SetUpProject(setup, pictures);
    JpegModuleFailure failure = JpegModuleFailure::None;
    setup.conversionLibrary = JpegModule::LoadFrom(BRAMBLING_BL_EXT, &failure);
    if (!setup.conversionLibrary) {
      error = "JPEG module not loaded";
    } else if (MakeSourceList(setup.host, test::ZDrive(pictures) + "\\", 0) != kPictures) {
      error = "source list";
    }
  }
};

void BM_BuildVobs(benchmark::State& state) {
  static Fixture fixture;
  if (!fixture.error.empty()) {
    state.SkipWithError(fixture.error.c_str());
    return;
  }
  VobBuildSetup& setup = fixture.setup;
  PictureLoader loader(setup.host, setup.conversionLibrary.get());
  NullBuildHost ui;
  const std::string list = setup.host.SideFile(kFileListName);
  for (auto _ : state) {
    VobBuilders builders(setup.host, setup.trace.get(), setup.record, ui, loader);
    MenuLayout menus;
    TitleLayout title;
    const auto start = std::chrono::steady_clock::now();
    const int menuCode = builders.BuildMenuVobs(*setup.project, menus);
    const auto menusDone = std::chrono::steady_clock::now();
    const int mainCode = builders.BuildMainFeatureVob(*setup.project, list, title);
    const auto mainDone = std::chrono::steady_clock::now();
    state.counters["menus_ms"] = std::chrono::duration<double, std::milli>(menusDone - start).count();
    state.counters["main_ms"] = std::chrono::duration<double, std::milli>(mainDone - menusDone).count();
    if (menuCode != 0 || mainCode != 0) {
      state.SkipWithError("build failed");
      return;
    }
    state.counters["main_MiB"] = static_cast<double>(title.totalSectors) * 2048 / (1 << 20);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BuildVobs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace brambling
BENCHMARK_MAIN();
