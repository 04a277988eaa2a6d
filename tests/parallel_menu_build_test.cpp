// The menu pages built on the worker pool: whatever the number of workers,
// the same VOB bytes, trace lines, pumps and progress as one page after
// another; a failing page, a stop and a full disk end the run at the page
// where one page after another would end it, with the same files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "model/project.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "picture/picture_input.h"
#include "platform/host_failure.h"
#include "platform/jpeg_module.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/test_files.h"
#include "support/vob_build_fixtures.h"

namespace brambling {
namespace {

using test::RecordingBuildHost;
using test::RecordingTrace;
using test::VobBuildSetup;

constexpr uint32_t kPictureSource = 0x80000000u;

// What a menu build left behind.
struct MenuRun {
  int code = -1;
  MenuLayout layout;
  std::vector<std::string> trace;
  int pumps = 0;
  std::vector<double> progress;
  std::vector<std::vector<uint8_t>> files;  // VIDEO_TS.VOB, VTS_01_0.VOB, VTS_02_0.VOB
  std::string lastVobName;
  std::optional<HostFailure> failure;  // the calling thread's record after the build
};

class ParallelMenuBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    jpeg_ = JpegModule::LoadFrom(BRAMBLING_BL_EXT);
    ASSERT_NE(jpeg_, nullptr);
  }

  // Eight pages over three files: detailed pictures of several sizes (one
  // a JPEG), a label picture, a First Play page, plain pages.
  void AddPages() {
    Project& project = *setup_.project;
    auto detail = [](int seed) {
      return [seed](int x, int y) {
        return static_cast<uint32_t>((x * x * seed + y * 7) & 0xFF) << 16 |
               static_cast<uint32_t>((x ^ (y * seed)) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
      };
    };
    const std::string pictures[] = {setup_.WritePicture("a.bmp", 720, 480, detail(1)),
                                    setup_.WritePicture("b.bmp", 1280, 800, detail(2)),
                                    setup_.WritePicture("c.bmp", 333, 217, detail(3))};
    const int first = setup_.AddPage(TitleMenu, 0);
    project.pages[first].firstPlay = static_cast<int32_t>(kPictureSource | 1);  // two seconds
    for (int p = 0; p < 7; ++p) {
      const int page = setup_.AddPage(p < 4 ? TitleMenu : TitleSet, p < 6 ? 0 : 1);
      if (p == 5) continue;  // the page colour
      project.pages[page].background = static_cast<int32_t>(kPictureSource);
      SetFieldText(project.pages[page].backgroundPath, pictures[p % 3]);
    }
    const std::string jpeg = setup_.folder.File("photo.jpg");
    ASSERT_EQ(test::RunCommand("convert " + test::ShellQuote(setup_.folder.File("b.bmp")) + " -quality 90 " +
                               test::ShellQuote(jpeg))
                  .exitCode,
              0);
    SetFieldText(project.pages[3].backgroundPath, setup_.folder.Dos("photo.jpg"));
    project.pages[first].background = static_cast<int32_t>(kPictureSource);
    SetFieldText(project.pages[first].backgroundPath, pictures[0]);
    CompileButtonCommands(project);
  }

  // The rest of what a menu build left: its trace, pumps, progress and files
  // (taken away for the next build).
  MenuRun Collected(MenuRun run, const RecordingBuildHost& host, const RecordingTrace& trace) {
    run.trace = trace.lines;
    run.pumps = host.pumps;
    run.progress = host.fractions;
    run.lastVobName = setup_.record.lastVobName;
    for (const char* name : {"VIDEO_TS.VOB", "VTS_01_0.VOB", "VTS_02_0.VOB"}) {
      run.files.push_back(test::ReadFile(setup_.Output(name)));
      std::remove(setup_.Output(name).c_str());
    }
    return run;
  }

  MenuRun Build(int workers, int abortAfterPumps = -1) {
    MenuRun run;
    RecordingBuildHost host(abortAfterPumps);
    RecordingTrace trace;
    PictureLoader loader(setup_.host, jpeg_.get());
    {
      VobBuilders builders(setup_.host, &trace, setup_.record, host, loader, workers);
      ClearHostFailure();
      run.code = builders.BuildMenuVobs(*setup_.project, run.layout);
      run.failure = LastHostFailure();
    }
    return Collected(std::move(run), host, trace);
  }

  // As a build run makes them: the pages begun before the run (tracing:
  // what it expects of the trace), each background's code asked in page
  // order, the trace set, then the menus.
  MenuRun BuildBegun(int workers, bool tracing, std::vector<int>* backgroundCodes = nullptr) {
    MenuRun run;
    RecordingBuildHost host;
    RecordingTrace trace;
    PictureLoader loader(setup_.host, jpeg_.get());
    {
      VobBuilders builders(setup_.host, nullptr, setup_.record, host, loader, workers);
      builders.BeginMenuPages(*setup_.project, tracing);
      for (int p = 0; p < setup_.project->pageCount; ++p) {
        const int code = builders.BackgroundCodeOf(p);
        if (backgroundCodes) backgroundCodes->push_back(code);
      }
      builders.SetTraceSink(&trace);
      ClearHostFailure();
      run.code = builders.BuildMenuVobs(*setup_.project, run.layout);
      run.failure = LastHostFailure();
    }
    return Collected(std::move(run), host, trace);
  }

  static void ExpectSame(const MenuRun& a, const MenuRun& b, int workers) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.layout.currentPageNumber, b.layout.currentPageNumber);
    EXPECT_EQ(a.layout.highestDomain, b.layout.highestDomain);
    for (int p = 0; p < kMaxPages; ++p) {
      EXPECT_EQ(a.layout.pages[p].endSector, b.layout.pages[p].endSector) << p;
      EXPECT_EQ(a.layout.pages[p].lastVobuSector, b.layout.pages[p].lastVobuSector) << p;
    }
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.pumps, b.pumps);
    EXPECT_EQ(a.progress, b.progress);
    EXPECT_EQ(a.lastVobName, b.lastVobName);
    for (std::size_t f = 0; f < a.files.size(); ++f) EXPECT_TRUE(a.files[f] == b.files[f]) << "file " << f;
  }

  VobBuildSetup setup_;
  std::unique_ptr<JpegModule> jpeg_;
};

TEST_F(ParallelMenuBuild, SameBytesTraceAndProgressWhateverTheWorkerCount) {
  AddPages();
  const MenuRun one = Build(1);
  ASSERT_EQ(one.code, kVobOk);
  EXPECT_EQ(one.pumps, 4 + 7) << "a GOP each: four of the First Play page, one of every other";
  EXPECT_FALSE(one.files[2].empty());
  for (int workers : {2, 7}) ExpectSame(one, Build(workers), workers);
}

TEST_F(ParallelMenuBuild, AFailingPageEndsTheRunWhereOnePageAfterAnotherWould) {
  AddPages();
  // Page 6 (the second of title set 1) names a missing picture; the pages
  // after it are prepared ahead and left.
  SetFieldText(setup_.project->pages[5].backgroundPath, setup_.folder.Dos("missing.bmp"));
  const MenuRun one = Build(1);
  EXPECT_EQ(one.code, int{kVobPictureBase} + kPictureMissing);
  EXPECT_EQ(one.layout.currentPageNumber, 6);
  EXPECT_TRUE(one.files[2].empty()) << "title set 2 was not reached";
  ASSERT_FALSE(one.trace.empty());
  EXPECT_NE(one.trace.back().find("missing.bmp Read(Menu)"), std::string::npos) << one.trace.back();
  for (int workers : {3, 8}) {
    const MenuRun run = Build(workers);
    ExpectSame(one, run, workers);
    // The reason under the message is the page's, on the thread that shows it.
    ASSERT_TRUE(run.failure.has_value());
    EXPECT_NE(run.failure->path.find("missing.bmp"), std::string::npos) << run.failure->path;
  }
}

// Pages begun before the run (a build reads each background once, before
// its question) give what pages prepared in the run give, whether the trace
// was expected or not (unexpected, the pages are prepared again), on one
// worker too (the text is made ready while the workers wait for it).
TEST_F(ParallelMenuBuild, PagesBegunBeforeTheRunGiveTheSameBytesAndTrace) {
  AddPages();
  const MenuRun one = Build(1);
  ASSERT_EQ(one.code, kVobOk);
  for (int workers : {1, 2, 7}) {
    for (bool tracing : {true, false}) {
      SCOPED_TRACE(tracing ? "trace expected" : "trace not expected");
      std::vector<int> codes;
      ExpectSame(one, BuildBegun(workers, tracing, &codes), workers);
      EXPECT_EQ(codes, std::vector<int>(8, 0));
    }
  }
}

TEST_F(ParallelMenuBuild, BegunPagesTellEachBackgroundsCodeAndTheRunEndsAtTheFirst) {
  AddPages();
  SetFieldText(setup_.project->pages[5].backgroundPath, setup_.folder.Dos("missing.bmp"));
  SetFieldText(setup_.project->pages[7].backgroundPath, setup_.folder.Dos("absent.bmp"));
  const MenuRun one = Build(1);
  for (int workers : {1, 4}) {
    std::vector<int> codes;
    const MenuRun run = BuildBegun(workers, true, &codes);
    ExpectSame(one, run, workers);
    std::vector<int> expected(8, 0);
    expected[5] = expected[7] = kPictureMissing;
    EXPECT_EQ(codes, expected);
    ASSERT_TRUE(run.failure.has_value());
    EXPECT_NE(run.failure->path.find("missing.bmp"), std::string::npos) << run.failure->path;
  }
}

// The pages begun before the run start with the largest pictures, out of
// page order: a large picture on a late page that cannot be read fails
// first, and still the first failing page in page order ends the run, with
// its own reason.
TEST_F(ParallelMenuBuild, TheFirstFailingPageInPageOrderEndsTheRunWhicheverStartedFirst) {
  AddPages();
  const std::string broken = setup_.folder.File("broken.jpg");
  {
    std::vector<uint8_t> bytes(400000, 0x5A);
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    test::WriteFile(broken, bytes);
  }
  SetFieldText(setup_.project->pages[2].backgroundPath, setup_.folder.Dos("missing.bmp"));
  SetFieldText(setup_.project->pages[7].backgroundPath, setup_.folder.Dos("broken.jpg"));
  const MenuRun one = Build(1);
  EXPECT_EQ(one.code, int{kVobPictureBase} + kPictureMissing);
  EXPECT_EQ(one.layout.currentPageNumber, 3);
  for (int workers : {1, 2, 7}) {
    std::vector<int> codes;
    const MenuRun run = BuildBegun(workers, true, &codes);
    ExpectSame(one, run, workers);
    std::vector<int> expected(8, 0);
    expected[2] = kPictureMissing;
    expected[7] = kPictureJpegFailed;
    EXPECT_EQ(codes, expected);
    ASSERT_TRUE(run.failure.has_value());
    EXPECT_NE(run.failure->path.find("missing.bmp"), std::string::npos) << run.failure->path;
  }
}

// Without a trace, a main feature of a plain colour is encoded on the pool
// with the pages begun before the run: its file is the one the run makes
// itself, on any number of workers; when the colour or the aspect changed
// since (which the pages do not read), or the run has a trace after all,
// the GOP begun goes unused and the file and trace are the run's own.
TEST_F(ParallelMenuBuild, APlainMainFeatureBegunWithThePagesGivesTheSameFile) {
  AddPages();
  Project& project = *setup_.project;
  project.mainFeatureLength = 11;  // three chapters, the last one short
  project.chapterInterval = 4;
  project.mainFeatureSource = 0x2040C0;
  struct Made {
    std::vector<uint8_t> bytes;
    int pumps = 0;
    std::vector<std::string> trace;
    bool operator==(const Made&) const = default;
  };
  auto mainFeature = [&](int workers, bool begin, bool traced, const std::function<void()>& afterBegin) {
    RecordingBuildHost host;
    RecordingTrace trace;
    PictureLoader loader(setup_.host, jpeg_.get());
    TitleLayout layout;
    Made made;
    {
      VobBuilders builders(setup_.host, nullptr, setup_.record, host, loader, workers);
      if (begin) builders.BeginMenuPages(project, false);
      afterBegin();
      if (traced) builders.SetTraceSink(&trace);
      MenuLayout menus;
      EXPECT_EQ(builders.BuildMenuVobs(project, menus), kVobOk);
      EXPECT_EQ(builders.BuildMainFeatureVob(project, "", layout), kVobOk);
    }
    made.bytes = test::ReadFile(setup_.Output("VTS_01_1.VOB"));
    std::remove(setup_.Output("VTS_01_1.VOB").c_str());
    made.pumps = host.pumps;
    made.trace = trace.lines;
    EXPECT_EQ(layout.vobus.size(), 11u);
    EXPECT_EQ(layout.totalSectors * uint64_t{2048}, made.bytes.size());
    return made;
  };
  const auto nothing = [] {};
  const Made alone = mainFeature(1, false, false, nothing);
  ASSERT_FALSE(alone.bytes.empty());
  for (int workers : {1, 2, 7}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    EXPECT_TRUE(mainFeature(workers, true, false, nothing) == alone);
  }
  const Made traced = mainFeature(1, false, true, nothing);
  EXPECT_TRUE(mainFeature(4, true, true, nothing) == traced) << "a trace after all";
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"colour", [&] { project.mainFeatureSource = 0x30C040; }},
      {"aspect", [&] { project.mainFeatureAspect = project.mainFeatureAspect == Aspect16x9 ? Aspect4x3 : Aspect16x9; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const std::unique_ptr<Project> saved = std::make_unique<Project>(project);
    const Made begun = mainFeature(2, true, false, change);
    const Made made = mainFeature(1, false, false, nothing);
    EXPECT_TRUE(begun == made);
    EXPECT_FALSE(begun == alone);
    project = *saved;
  }
}

TEST_F(ParallelMenuBuild, AStopEndsTheRunAtTheSamePump) {
  AddPages();
  for (int pumps : {1, 3, 6}) {
    SCOPED_TRACE(pumps);
    const MenuRun one = Build(1, pumps);
    EXPECT_EQ(one.code, kVobAborted);
    for (int workers : {4}) ExpectSame(one, Build(workers, pumps), workers);
  }
}

// The VOB files go through a buffer: a file that stops growing (the
// process's file-size limit standing in for a full disk) is 203 at the page
// whose bytes were cut first, the file holding all that fitted, as when each
// VOBU was written on its own.
TEST_F(ParallelMenuBuild, AFullDiskNamesThePageWhoseBytesWereCut) {
  AddPages();
  const MenuRun whole = Build(4);
  ASSERT_EQ(whole.code, kVobOk);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  auto withLimit = [&](uint64_t bytes) {
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    MenuRun run = Build(4);
    setrlimit(RLIMIT_FSIZE, &saved);
    return run;
  };
  // Title-menu pages 1..5 are in VIDEO_TS.VOB; cut inside each of them, and
  // just after the last one (the file is whole, VTS_01_0.VOB is cut).
  const auto& pages = whole.layout.pages;
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    const uint64_t start = page == 0 ? 0 : uint64_t{pages[page - 1].endSector} * 2048;
    const uint64_t cut = start + (uint64_t{pages[page].endSector} * 2048 - start) / 2 + 1;
    const MenuRun run = withLimit(cut);
    EXPECT_EQ(run.code, kVobShortWrite);
    EXPECT_EQ(run.layout.currentPageNumber, page + 1);
    EXPECT_NE(run.lastVobName.find("VIDEO_TS.VOB"), std::string::npos);
    ASSERT_EQ(run.files[0].size(), cut);
    EXPECT_TRUE(std::equal(run.files[0].begin(), run.files[0].end(), whole.files[0].begin()));
    EXPECT_TRUE(run.files[1].empty());
  }
  // One byte short is the last title-menu page; exactly the size fits.
  const uint64_t menuBytes = whole.files[0].size();
  const MenuRun short1 = withLimit(menuBytes - 1);
  EXPECT_EQ(short1.code, kVobShortWrite);
  EXPECT_EQ(short1.layout.currentPageNumber, 5);
  const MenuRun fits = withLimit(menuBytes);
  EXPECT_EQ(fits.code, kVobOk);
  EXPECT_TRUE(fits.files == whole.files);
  std::signal(SIGXFSZ, previousHandler);
}

}  // namespace
}  // namespace brambling
