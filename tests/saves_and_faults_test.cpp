// Saves that never lose a project, and faults a build survives. A full disk
// is made without root by a file-size limit (RLIMIT_FSIZE, with SIGXFSZ
// ignored so the write fails with EFBIG instead of ending the process), set
// in a child process only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "disc/information_files.h"
#include "model/example_project.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_files.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child whose files may not grow past limitBytes; the
// child's exit status is body's result (0 or 1).
int WithFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<Project> ExampleProject(const TempFolder& folder) {
  auto project = NewZeroedProject();
  ApplyStartupDefaults(*project, (folder.DosPath() + "\\").c_str());
  EXPECT_EQ(MakeExampleProject(*project), 0);
  return project;
}

class NullSink : public MessageSink {
 public:
  MessageAnswer Show(const std::string&, MessageIcon, const std::string& text, MessageButtons) override {
    last = text;
    return MessageAnswer::Yes;
  }
  std::string last;
};

// Each save, cut short by a full disk, keeps the file saved before and
// leaves nothing else in the folder.
TEST(Saves, CutShortKeepTheOldFileWhole) {
  struct Case {
    const char* name;
    const char* file;
    std::function<bool(Project&, const std::string& folder)> save;
  };
  const Case cases[] = {
      {"project", "menus.prj",
       [](Project& p, const std::string& folder) {
         NullSink sink;
         return SaveProject(p, DriveMap::Load(folder, folder), folder + "/menus.prj", sink) == kProjectFileOk;
       }},
      {"history", kHistoryFileName, [](Project& p, const std::string& folder) { return SaveHistory(p, folder + "/"); }},
      {"preferences", "brambling.DAT",
       [](Project& p, const std::string& folder) { return WritePreferences(p, folder + "/brambling.DAT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto project = ExampleProject(folder);
    ASSERT_TRUE(c.save(*project, folder.path()));
    const std::vector<uint8_t> saved = ReadFile(folder.File(c.file));
    ASSERT_FALSE(saved.empty());

    project->brightness = 7;  // a change the failed save must not half-write
    std::snprintf(project->slotText[0], kTextSize, "changed");
    EXPECT_EQ(WithFileSizeLimit(1000, [&] { return c.save(*project, folder.path()); }), 1);
    EXPECT_EQ(ReadFile(folder.File(c.file)), saved);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{c.file});

    ASSERT_TRUE(c.save(*project, folder.path()));
    EXPECT_NE(ReadFile(folder.File(c.file)), saved);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{c.file});
  }
}

// Replacing keeps what the old file was: its permissions, the file a link
// names, and a file the user may not write stays refused.
TEST(Saves, ReplaceKeepsPermissionsLinksAndRefusals) {
  TempFolder folder;
  auto project = ExampleProject(folder);
  const std::string target = folder.File("target.prj");
  ASSERT_EQ(WriteProjectFile(*project, target), kProjectFileOk);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const std::string link = folder.File("link.prj");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  project->contrast = 5;
  ASSERT_EQ(WriteProjectFile(*project, link), kProjectFileOk);
  EXPECT_TRUE(fs::is_symlink(link));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  auto again = NewZeroedProject();
  NullSink sink;
  ASSERT_EQ(ReadProjectFile(*again, target, sink), kProjectFileOk);
  EXPECT_EQ(again->contrast, 5);

  // Root writes any file: the refusal is checked as an ordinary user would
  // meet it only when the test does not run as root.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(target.c_str(), 0440), 0);
    EXPECT_EQ(WriteProjectFile(*project, target), kProjectFileCannotCreate);
  }
  // A device is written where it stands, never replaced.
  EXPECT_EQ(WriteProjectFile(*project, "/dev/full"), kProjectFileWriteError);
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// An information file that cannot be written whole is not there at all.
TEST(Saves, InformationFileCutShortIsNotLeftBehind) {
  TempFolder folder;
  const std::vector<uint8_t> bytes(64 * 1024, 0x5A);
  const DosToHost toHost = [&](std::string_view dos) -> std::optional<std::string> {
    return folder.File(std::string(dos.substr(dos.rfind('\\') + 1)));
  };
  std::string failed;
  EXPECT_EQ(
      WithFileSizeLimit(
          10000, [&] { return WriteInformationPair(bytes, "Z:\\VTS_01_0.IFO", "Z:\\VTS_01_0.BUP", toHost, failed); }),
      1);
  EXPECT_TRUE(Names(folder.path()).empty());
}

// brambling build, as the command line runs it.
struct BuildFolder {
  TempFolder folder;
  std::string project = folder.File("disc.prj");
  std::string output = folder.File("out");
  BuildFolder() {
    auto p = ExampleProject(folder);
    EXPECT_EQ(WriteProjectFile(*p, project), 0);
  }
  std::string BuildCommand() const {
    return std::string(BRAMBLING_EXE) + " build " + ShellQuote(project) + " --output " + ShellQuote(output) +
           " --yes --home " + ShellQuote(folder.path());
  }
};

TEST(Faults, FullDiskDuringABuildIsAWriteErrorNotASuccess) {
  BuildFolder disc;
  // The menu VOB of the title menu is the first file past the limit.
  const auto run = RunCommand("trap '' XFSZ; ulimit -f 40; exec " + disc.BuildCommand());
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("VOBファイルの書き込みでエラーが発生しました."), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("正常終了しました."), std::string::npos);
  for (const std::string& name : Names(disc.output))
    EXPECT_EQ(name.find(".IFO"), std::string::npos) << "an information file after a failed build: " << name;
}

// A build killed half-way leaves a folder the next build (answered Yes)
// clears and builds again, to the same bytes as a build into a new folder.
TEST(Faults, KilledBuildIsClearedAndBuiltAgain) {
  BuildFolder killed;
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + killed.BuildCommand() + " >/dev/null 2>&1").c_str(), nullptr);
    _exit(127);
  }
  const std::string firstVob = killed.output + "/VIDEO_TS.VOB";
  for (int i = 0; i < 2000 && !(fs::exists(firstVob) && fs::file_size(firstVob) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);

  const auto again = RunCommand(killed.BuildCommand());
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  BuildFolder fresh;
  const auto clean = RunCommand(fresh.BuildCommand());
  ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  const std::vector<std::string> names = Names(fresh.output);
  ASSERT_EQ(Names(killed.output), names);
  for (const std::string& name : names)
    EXPECT_EQ(ReadFile(killed.output + "/" + name), ReadFile(fresh.output + "/" + name)) << name;

  // A read-only information file of an earlier run is made writable and
  // deleted like the others.
  ASSERT_EQ(chmod((fresh.output + "/VIDEO_TS.IFO").c_str(), 0444), 0);
  const auto overReadOnly = RunCommand(fresh.BuildCommand());
  EXPECT_EQ(overReadOnly.exitCode, 0) << overReadOnly.out << overReadOnly.err;
  EXPECT_EQ(ReadFile(fresh.output + "/VIDEO_TS.IFO"), ReadFile(killed.output + "/VIDEO_TS.IFO"));
}

}  // namespace
}  // namespace brambling
