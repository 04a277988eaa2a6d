/*
 * Runs EnsureRuntimeFolder under different TMPDIR and XDG_RUNTIME_DIR settings and checks which
 * folder it names and how long that folder lives. RunInProcess does each run in a forked process,
 * so the changed environment and the exit handlers stay out of the test program, and the answer
 * comes back through a report file as a Seen. Once that process has ended, the tests compare the
 * Seen with what is left on disk.
 */
#include "platform/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempFolder;

// What a process saw of its runtime folder: the folder named, and whether
// it was still there after a forked child of it had exited.
struct Seen {
  std::string folder;
  bool afterChild = false;
};

// Runs EnsureRuntimeFolder in a process of its own (the folder belongs to a
// process) with TMPDIR = tmp, XDG_RUNTIME_DIR = xdg (unset when empty); the
// process forks a child that exits through exit(), then exits itself.
Seen RunInProcess(const std::string& tmp, const std::string& xdg, const std::string& report) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (xdg.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    EnsureRuntimeFolder();
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = named ? named : "";
    const pid_t child = ::fork();
    // std::exit runs the exit handlers inherited through fork, which _exit would skip, so a
    // cleanup that forgets to check its process would show here.
    if (child == 0) std::exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Looked at after the child is reaped but before this process exits, so a missing folder can
    // only be the child's doing.
    const bool there = fs::is_directory(folder);
    test::WriteFile(report, folder + "\n" + (there ? "1" : "0"));
    std::exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string text = ReadText(report);
  const std::size_t line = text.find('\n');
  // A report without a newline gives an empty folder name, which fails the folder comparison in
  // each test.
  if (line == std::string::npos) return {};
  return {text.substr(0, line), text.substr(line + 1) == "1"};
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  // Directory iteration has no fixed order; sorting lets two listings be compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RuntimeFolder, EveryProcessSharesTheUsersOneFolderAndLeavesNoneOfItsOwn) {
  TempFolder temp;
  const std::string tmp = temp / "tmp";
  fs::create_directory(tmp);
  const std::string shared = tmp + "/brambling-runtime-" + std::to_string(::geteuid());
  // The first run starts with an empty tmp; the later two meet the folder the run before left.
  for (int run = 0; run < 3; ++run) {
    const Seen seen = RunInProcess(tmp, "", temp / "report.txt");
    EXPECT_EQ(seen.folder, shared) << run;
    EXPECT_TRUE(seen.afterChild) << run;
  }
  EXPECT_EQ(NamesIn(tmp), std::vector<std::string>{fs::path(shared).filename()});
  struct stat st;
  // lstat does not follow links, so the mode read is that of the entry itself.
  ASSERT_EQ(::lstat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RuntimeFolder, ANameTakenByAnythingElseGivesAPrivateFolderRemovedByItsMakerOnly) {
  const std::string name = "brambling-runtime-" + std::to_string(::geteuid());
  struct Case {
    const char* why;
    std::function<void(const std::string& path)> take;
  } cases[] = {
      {"a file", [](const std::string& path) { test::WriteFile(path, "x"); }},
      {"a folder others may enter",
       [](const std::string& path) {
         fs::create_directory(path);
         ::chmod(path.c_str(), 0755);
       }},
      {"a link to a private folder",
       [](const std::string& path) {
         fs::create_directory(path + "-target");
         ::chmod((path + "-target").c_str(), 0700);
         fs::create_directory_symlink(path + "-target", path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder temp;
    const std::string tmp = temp / "tmp";
    fs::create_directory(tmp);
    c.take(tmp + "/" + name);
    // Listed after the name is taken, so it holds the obstacle and, in the link case, the
    // "-target" folder too.
    const std::vector<std::string> before = NamesIn(tmp);
    const Seen seen = RunInProcess(tmp, "", temp / "report.txt");
    // rfind from position 0 can match only at the start, so 0 means the prefix is there.
    EXPECT_EQ(seen.folder.rfind(tmp + "/" + name + "-", 0), 0u) << seen.folder;
    EXPECT_TRUE(seen.afterChild) << "a forked child removed its parent's folder";
    EXPECT_FALSE(fs::exists(seen.folder)) << "left behind";
    EXPECT_EQ(NamesIn(tmp), before);
  }
}

TEST(RuntimeFolder, APrivateFolderAlreadyNamedIsKept) {
  TempFolder temp;
  const std::string tmp = temp / "tmp";
  const std::string own = temp / "own";
  fs::create_directory(tmp);
  fs::create_directory(own);
  ::chmod(own.c_str(), 0700);
  const Seen seen = RunInProcess(tmp, own, temp / "report.txt");
  EXPECT_EQ(seen.folder, own);
  EXPECT_TRUE(fs::is_directory(own));
  // An empty tmp shows that no second folder was made beside the one named.
  EXPECT_TRUE(NamesIn(tmp).empty());
}

}  // namespace
}  // namespace brambling
