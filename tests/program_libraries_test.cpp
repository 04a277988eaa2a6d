// The program loads no player or film library: libdvdnav, libdvdread and
// libavcodec (with libavutil and libhwy, which it pulls in) live in the
// preview helper only, the film libraries in the commands' helpers. Qt
// comes only with the program's modules: Widgets with the application's,
// which the program loads when the application starts, Qt Gui with the
// rasteriser's, which it loads when a command first draws text or writes a
// PNG; the program itself names no Qt library. Checked three ways: what the
// executable names (readelf), what a command loads (the dynamic loader's
// own account), and what the running GUI maps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

const char* const kHelperOnly[] = {"libdvdnav", "libdvdread",  "libavcodec", "libavutil",
                                   "libhwy",    "libavformat", "libswscale", "libswresample"};

// The helper-only libraries named in text.
std::vector<std::string> NamedIn(const std::string& text) {
  std::vector<std::string> found;
  for (const char* name : kHelperOnly)
    if (text.find(std::string("/") + name) != std::string::npos ||
        text.find(std::string("[") + name) != std::string::npos)
      found.emplace_back(name);
  return found;
}

TEST(ProgramLibraries, TheProgramNamesNoPlayerLibraryAndTheHelperDoes) {
  const test::CommandResult program = test::RunCommand("readelf -d " + test::ShellQuote(BRAMBLING_EXE));
  ASSERT_EQ(program.exitCode, 0) << program.err;
  ASSERT_NE(program.out.find("(NEEDED)"), std::string::npos) << program.out;
  EXPECT_EQ(NamedIn(program.out), std::vector<std::string>{}) << program.out;
  EXPECT_EQ(program.out.find("libQt6"), std::string::npos) << program.out;
  const test::CommandResult helper = test::RunCommand("readelf -d " + test::ShellQuote(BRAMBLING_PREVIEW_EXE));
  ASSERT_EQ(helper.exitCode, 0) << helper.err;
  for (const char* name : {"libdvdnav", "libdvdread", "libavcodec"})
    EXPECT_NE(helper.out.find(std::string("[") + name), std::string::npos) << name;
}

// Commands that draw and measure no text and write no PNG load no Qt at
// all: no Qt library, no platform plugin, neither module. Those that draw
// (build, render; check measures the labels' text) load the rasteriser's
// module from beside the program, with Qt Gui and its platform plugin, and
// still none of the windows' or the helpers' libraries.
TEST(ProgramLibraries, OnlyCommandsThatDrawLoadQtAndThenOnlyTheRasterisersModule) {
  test::TempFolder home;
  const std::string exe = test::ShellQuote(BRAMBLING_EXE);
  const std::string project = test::ShellQuote(home.path() + "/example.prj");
  const std::string json = test::ShellQuote(home.path() + "/example.json");
  const std::string inHome = " --home " + test::ShellQuote(home.path());
  ASSERT_EQ(test::RunCommand(exe + " make-example " + project + inHome).exitCode, 0);
  const std::string module = std::string(BRAMBLING_BINARY_DIR) + "/brambling-rasteriser.so";
  const struct {
    std::string command;
    bool draws;
  } cases[] = {
      {"--version", false},
      {"info " + project, false},
      {"export " + project + " --out " + json, false},
      {"render " + project + " --page 1 --out " + test::ShellQuote(home.path() + "/p.png"), true},
      {"build " + project + " --output " + test::ShellQuote(home.path() + "/out") + " --yes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const test::CommandResult run = test::RunCommand("LD_DEBUG=libs " + exe + " " + c.command + inHome);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_NE(run.err.find("calling init: "), std::string::npos) << run.err;
    EXPECT_EQ(NamedIn(run.err), std::vector<std::string>{});
    EXPECT_EQ(run.err.find("libQt6Widgets"), std::string::npos);
    EXPECT_EQ(run.err.find("brambling-application"), std::string::npos);
    if (c.draws) {
      EXPECT_NE(run.err.find("calling init: " + module), std::string::npos);
      EXPECT_NE(run.err.find("libQt6Gui"), std::string::npos);
    } else {
      EXPECT_EQ(run.err.find("libQt6"), std::string::npos);
      EXPECT_EQ(run.err.find("plugins/platforms/"), std::string::npos);
      EXPECT_EQ(run.err.find("brambling-rasteriser"), std::string::npos);
    }
  }
}

TEST(ProgramLibraries, TheRunningApplicationMapsNoPlayerLibrary) {
  test::TempFolder home;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(BRAMBLING_EXE, BRAMBLING_EXE, "--home", home.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The main window is up once the widgets' plugins and fonts are mapped;
  // give it a moment more to settle.
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
  std::string mapped;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mapped = test::ReadText(maps);
    if (mapped.find("libQt6Widgets") != std::string::npos) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  mapped = test::ReadText(maps);
  int status = 0;
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(running) << "the application ended at start";
  ASSERT_NE(mapped.find("libQt6Widgets"), std::string::npos) << mapped;
  EXPECT_NE(mapped.find("/brambling-application.so"), std::string::npos) << mapped;
  // The application has its rasteriser linked in.
  EXPECT_EQ(mapped.find("/brambling-rasteriser.so"), std::string::npos) << mapped;
  EXPECT_EQ(NamedIn(mapped), std::vector<std::string>{});
}

}  // namespace
}  // namespace brambling
