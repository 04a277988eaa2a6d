// The installed program: `cmake --install` into a prefix puts every file in
// its place, the desktop entry is valid, the installed program builds a disc
// with JPEG pictures from another working folder, and a copy of the program
// without its module names the module files it looked for.
//
// BRAMBLING_TEST_PREFIX names an installation to check instead (the
// unpacked Debian package, scripts/package.sh); otherwise the build tree is
// installed into a temporary prefix.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/sjis.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_paths.h"
#include "support/driver_discs.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempFolder();
    if (const char* given = std::getenv("BRAMBLING_TEST_PREFIX")) {
      prefix_ = given;
      return;
    }
    prefix_ = *scratch_ / "prefix";
    const test::CommandResult install =
        RunCommand(ShellQuote(BRAMBLING_CMAKE) + " --install " + ShellQuote(BRAMBLING_BINARY_DIR) + " --prefix " +
                   ShellQuote(prefix_));
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  // A title menu page on a JPEG picture and a main feature of two JPEGs.
  static std::string JpegProject(const TempFolder& dir) {
    fs::create_directories(dir / "pictures");
    // Making these needs ffmpeg on the PATH. EXPECT is used because a fatal ASSERT cannot return
    // from a function with a string result.
    for (const char* name : {"pictures/title.jpg", "pictures/a.jpg", "pictures/b.jpg"}) {
      const test::CommandResult made = RunCommand(
          "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=720x480 -frames:v 1 " + ShellQuote(dir / name));
      EXPECT_EQ(made.exitCode, 0) << made.err;
    }
    // The title picture leaves the folder before that folder becomes the input folder, so the main
    // feature finds just a.jpg and b.jpg there.
    fs::rename(dir / "pictures/title.jpg", dir / "title.jpg");
    auto project = test::NewDriverProject();
    const int page = test::AppendPage(*project, TitleMenu, 0, KindRoot, {{0}});
    test::SetBackgroundPicture(*project, page, test::ZDrive(dir / "title.jpg"));
    // The top bit alone selects the input folder as the source of the main feature. The cast is
    // needed because 0x80000000 is above the int32_t range.
    project->mainFeatureSource = static_cast<int32_t>(0x80000000u);
    SetFieldText(project->inputFolder, test::ZDrive(dir / "pictures") + "\\");
    const std::string file = dir / "jpeg.prj";
    EXPECT_EQ(WriteProjectFile(*project, file), kProjectFileOk);
    return file;
  }

  static std::string Build(const std::string& program, const std::string& project, const std::string& output,
                           const TempFolder& dir, test::CommandResult& result) {
    fs::create_directories(dir / "elsewhere");
    result = RunCommand("cd " + ShellQuote(dir / "elsewhere") + " && " + ShellQuote(program) + " build " +
                        ShellQuote(project) + " --output " + ShellQuote(output) + " --yes --home " +
                        ShellQuote(dir / "home"));
    return result.out + result.err;
  }

  static inline TempFolder* scratch_ = nullptr;
  static inline std::string prefix_;
};

TEST_F(InstallTest, EveryFileIsInItsPlaceAndTheDesktopEntryIsValid) {
  for (const char* file :
       {"bin/brambling", "lib/brambling/bl_ext.so", "lib/brambling/brambling-application.so",
        "lib/brambling/brambling-rasteriser.so", "lib/brambling/brambling-preview", "lib/brambling/brambling-film",
        "share/brambling/LOGO.BMP", "share/brambling/README.HTM", "share/brambling/main_window.png",
        "share/applications/brambling.desktop", "share/mime/packages/brambling-project.xml",
        "share/icons/hicolor/256x256/apps/brambling.png"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + file)) << file;
  EXPECT_EQ(fs::file_size(prefix_ + "/share/brambling/LOGO.BMP"), 14u + 40 + 1024 + 320 * 200);
  const test::CommandResult valid =
      RunCommand("desktop-file-validate " + ShellQuote(prefix_ + "/share/applications/brambling.desktop"));
  EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
  // The film helper runs from its place (its libraries found): a usage error.
  EXPECT_EQ(RunCommand(ShellQuote(prefix_ + "/lib/brambling/brambling-film")).exitCode, 2);
}

// The installed program starts its application from lib/brambling: still
// running when timeout stops it, where a module it cannot load would end it
// at once with a failure.
TEST_F(InstallTest, InstalledProgramStartsTheApplicationFromItsOwnModule) {
  TempFolder dir;
  fs::create_directories(dir / "home");
  const test::CommandResult started =
      RunCommand("QT_QPA_PLATFORM=offscreen timeout 2 " + ShellQuote(prefix_ + "/bin/brambling") + " --home " +
                 ShellQuote(dir / "home"));
  EXPECT_EQ(started.exitCode, 124) << started.out << started.err;
  EXPECT_EQ(started.err.find("cannot be started"), std::string::npos) << started.err;
}

TEST_F(InstallTest, InstalledProgramBuildsADiscWithJpegPicturesFromAnyFolder) {
  TempFolder dir;
  fs::create_directories(dir / "home");
  const std::string project = JpegProject(dir);
  test::CommandResult result;
  const std::string said = Build(prefix_ + "/bin/brambling", project, dir / "out", dir, result);
  EXPECT_EQ(result.exitCode, 0) << said;
  EXPECT_NE(said.find("正常終了しました."), std::string::npos) << said;
  for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VTS_01_0.IFO", "VTS_01_1.VOB"})
    EXPECT_GT(fs::file_size(dir / "out/" + file), 0u) << file;
}

TEST_F(InstallTest, InstalledProgramPlaysTheDiscWithItsOwnPreviewHelper) {
  TempFolder dir;
  fs::create_directories(dir / "home");
  test::CommandResult result;
  const std::string said = Build(prefix_ + "/bin/brambling", JpegProject(dir), dir / "out", dir, result);
  ASSERT_EQ(result.exitCode, 0) << said;
  // Without the build tree's helper named in the environment: the
  // installed program finds lib/brambling/brambling-preview by itself.
  const test::CommandResult played =
      RunCommand("env -u BRAMBLING_PREVIEW_HELPER " + ShellQuote(prefix_ + "/bin/brambling") + " play " +
                 ShellQuote(dir / "out") + " --home " + ShellQuote(dir / "home"));
  EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
  EXPECT_NE(played.out.find("\nend "), std::string::npos) << played.out;
}

// The copy looks beside itself, in ../lib/brambling, and in the configured
// library folder: on a machine where the package is installed there, the
// copy finds that module and builds; elsewhere it names every file it
// looked for.
TEST_F(InstallTest, ProgramCopiedAwayFromItsModuleNamesTheModuleFiles) {
  const bool installedHere = fs::exists(BRAMBLING_CONFIGURED_LIBDIR "/bl_ext.so");
  TempFolder dir;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "away/bin");
  fs::copy_file(prefix_ + "/bin/brambling", dir / "away/bin/brambling");
  fs::permissions(dir / "away/bin/brambling", fs::perms::owner_all, fs::perm_options::add);
  test::CommandResult result;
  const std::string said = Build(dir / "away/bin/brambling", JpegProject(dir), dir / "out", dir, result);
  if (installedHere) {
    EXPECT_EQ(result.exitCode, 0) << "the module installed in " << BRAMBLING_CONFIGURED_LIBDIR << "\n" << said;
    EXPECT_GT(fs::file_size(dir / "out/VIDEO_TS.IFO"), 0u);
    return;
  }
  EXPECT_EQ(result.exitCode, 1) << said;
  EXPECT_NE(said.find("bl_ext.soが見つかりません（またはロードできません）.\nファイル名：" + dir.path() +
                      "/away/bin/bl_ext.so\nファイル名：" + dir.path() + "/away/lib/brambling/bl_ext.so"),
            std::string::npos)
      << said;
}

// Without one of its modules the program says which files it looked for
// and fails at once: the application's (instead of starting without
// windows) and the rasteriser's (before the page is drawn).
TEST_F(InstallTest, ProgramCopiedAwayFromAModuleNamesTheFiles) {
  TempFolder dir;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "away/bin");
  fs::copy_file(prefix_ + "/bin/brambling", dir / "away/bin/brambling");
  fs::permissions(dir / "away/bin/brambling", fs::perms::owner_all, fs::perm_options::add);
  const std::string project = JpegProject(dir);
  const struct {
    const char* module;
    std::string arguments;
    const char* says;
  } cases[] = {
      {"brambling-application.so", "", "the application cannot be started"},
      {"brambling-rasteriser.so", "render " + ShellQuote(project) + " --page 1 --out " + ShellQuote(dir / "p.png"),
       "the text rasteriser cannot be started"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    if (fs::exists(std::string(BRAMBLING_CONFIGURED_LIBDIR "/") + c.module)) {
      std::printf("skipped: %s is installed on this machine\n", c.module);
      continue;
    }
    const test::CommandResult started =
        RunCommand("QT_QPA_PLATFORM=offscreen timeout 10 " + ShellQuote(dir / "away/bin/brambling") + " " +
                   c.arguments + " --home " + ShellQuote(dir / "home"));
    EXPECT_EQ(started.exitCode, 1) << started.out << started.err;
    EXPECT_NE(started.err.find(std::string("brambling: ") + c.says + ": " + c.module + " not found: " + dir.path() +
                               "/away/bin/" + c.module + " " + dir.path() + "/away/lib/brambling/" + c.module),
              std::string::npos)
        << started.err;
  }
  EXPECT_FALSE(fs::exists(dir / "p.png"));
}

// A page drawn (text) and written (PNG) by the installed program, with the
// rasteriser from its own lib/brambling.
TEST_F(InstallTest, InstalledProgramRendersAPageWithItsOwnRasteriser) {
  TempFolder dir;
  fs::create_directories(dir / "home");
  const test::CommandResult rendered =
      RunCommand(ShellQuote(prefix_ + "/bin/brambling") + " render " + ShellQuote(JpegProject(dir)) +
                 " --page 1 --out " + ShellQuote(dir / "p.png") + " --home " + ShellQuote(dir / "home"));
  EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
  EXPECT_EQ(test::ReadText(dir / "p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace brambling
