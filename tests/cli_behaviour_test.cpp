// The command line as a user meets it: the real program in a temporary
// folder, one row per behaviour, and a project that moves to another folder
// and still builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::CommandResult;
using test::ReadText;
using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// Runs brambling in the temporary folder, with the program directory
// temp/home unless home is false.
CommandResult Brambling(const TempFolder& temp, const std::string& arguments, bool home = true,
                        const std::string& environment = "") {
  return RunCommand("cd " + ShellQuote(temp.path()) + " && " + environment + " " + ShellQuote(BRAMBLING_EXE) + " " +
                    arguments + (home ? " --home " + ShellQuote(temp / "home") : ""));
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

class CliBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Brambling(temp, "make-example ex.prj").exitCode, 0);
    ASSERT_EQ(RunCommand("convert -size 64x48 xc:'#2080C0' -quality 95 " + ShellQuote(temp / "a.jpg")).exitCode, 0);
    WriteFile(temp / "notjpeg.jpg", "x\n");
    WriteFile(temp / "afile", "");
    // A project whose own output folder is Z:\VIDEO_TS\, that is /VIDEO_TS.
    WriteFile(temp / "root.json", R"({"settings": {"outputFolder": "Z:\\VIDEO_TS\\"}, "menus": [{}]})");
    WriteFile(temp / "bad.json", R"({"menus": [{"pages": [{"buttons": [{"command": {"category": "Play"}}]}]}]})");
    WriteFile(temp / "huge.json", "{\"vtsScroll\": 1E400}");
  }

  TempFolder temp;
};

TEST_F(CliBehaviourTest, EveryBehaviourAsTheUserSeesIt) {
  ASSERT_EQ(Brambling(temp, "import root.json --out root.prj").exitCode, 0);
  const std::string home = temp / "home";
  struct Case {
    const char* why;
    std::string arguments;
    int exitCode;
    std::vector<std::string> out;  // pieces stdout holds
    std::vector<std::string> err;  // pieces stderr holds
    std::function<void(const CommandResult&)> check = nullptr;
    bool home = true;
    std::string environment = "";
  } cases[] = {
      {"--version", "--version", 0, {"brambling " BRAMBLING_VERSION "\n", "brambling 1.40."}, {}, nullptr, false},
      {"--help lists the commands",
       "--help",
       0,
       {"brambling build", "brambling export", "brambling import"},
       {},
       nullptr,
       false},
      {"an unknown option", "info ex.prj --bogus", 2, {}, {"brambling info: unknown option --bogus", "usage:"}},
      {"an option without its value", "render ex.prj --out p.png --page", 2, {}, {"--page needs a value"}},
      {"a number that is not one",
       "still a.jpg --brightness abc",
       2,
       {},
       {"brambling still: --brightness takes a whole number -32..32, not \"abc\""}},
      {"a number out of range", "render ex.prj --page 999 --out p.png", 2, {}, {"--page takes a whole number 1..128"}},
      {"render refuses a name that is not PNG",
       "render ex.prj --page 1 --out page.jpg",
       2,
       {},
       {"must end in .png"},
       [&](const CommandResult&) { EXPECT_FALSE(fs::exists(temp / "page.jpg")); }},
      {"render writes PNG",
       "render ex.prj --page 1 --out page.PNG",
       0,
       {},
       {},
       [&](const CommandResult&) { EXPECT_TRUE(StartsWith(ReadText(temp / "page.PNG"), "\x89PNG\r\n")); }},
      {"no XDG_RUNTIME_DIR warning, and no runtime folder of its own left behind",
       "render ex.prj --page 2 --out p.png",
       0,
       {},
       {},
       [&](const CommandResult& r) {
         EXPECT_EQ(r.err, "");
         std::vector<std::string> left;
         for (const fs::directory_entry& e : fs::directory_iterator(temp / "tmp")) left.push_back(e.path().filename());
         EXPECT_EQ(left, std::vector<std::string>{"brambling-runtime-" + std::to_string(::geteuid())});
       },
       true,
       "mkdir -p tmp && env -u XDG_RUNTIME_DIR TMPDIR=" + temp / "tmp"},
      {"--trace on build, and where the disc went",
       "build ex.prj --output out --yes --trace",
       0,
       {"正常終了しました.\noutput folder: " + temp / "out/\n"},
       {"Type=0, PageNo=0, VmgVtsNo=0, VtsNo=-1(Menu).\n", "CapPageNum="},
       [&](const CommandResult& r) {
         EXPECT_TRUE(fs::exists(temp / "out/VIDEO_TS.IFO"));
         EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "output folder: " + temp / "out/\n")
             << "the last line";
       }},
      {"--trace on still; the JPEG's temporary file removed",
       "still a.jpg --trace",
       0,
       {"a.m2v: "},
       {" Read.\n"},
       [&](const CommandResult&) {
         EXPECT_FALSE(fs::exists(home + "/TMP_0001.bmp"));
         EXPECT_TRUE(fs::exists(temp / "a.m2v"));
       }},
      {"no disc directly under /",
       "build root.prj --yes",
       2,
       {},
       {"brambling build: the project's output folder Z:\\VIDEO_TS\\ is /VIDEO_TS/, directly under /; name the folder "
        "for the disc with --output DIR"}},
      {"a folder that cannot be made: the system's reason",
       "build ex.prj --output afile/sub --yes",
       1,
       {},
       {"出力先フォルダは存在しません.\n" + temp / "afile/sub: Not a directory\n"}},
      {"a stream that cannot be written",
       "still a.jpg --out nodir/x.m2v",
       1,
       {},
       {"brambling still: cannot write nodir/x.m2v\nnodir/x.m2v: No such file or directory\n"}},
      {"a JPEG that cannot be converted says why",
       "still notjpeg.jpg",
       1,
       {},
       {"JPEG→BMPの変換に失敗しました.\nファイル名：notjpeg.jpg\n" + temp / "notjpeg.jpg: Not a JPEG file"}},
      {"a project file that is not there",
       "info gone.prj",
       1,
       {},
       {"プロジェクトファイルが開けません.\ngone.prj: No such file or directory\n"}},
      {"info names host paths beside DOS ones",
       "info ex.prj",
       0,
       {"\\ex.prj (" + temp / "ex.prj)\n", "\\example_title.bmp (" + temp / "example_title.bmp)\n"},
       {}},
      {"export and import give the same file",
       "export ex.prj --out ex.json",
       0,
       {},
       {},
       [&](const CommandResult&) {
         const CommandResult back = Brambling(temp, "import ex.json --out back.prj");
         EXPECT_EQ(back.exitCode, 0) << back.err;
         EXPECT_EQ(back.out, "プロジェクトを保存しました.\n");
         EXPECT_TRUE(ReadText(temp / "back.prj") == ReadText(temp / "ex.prj"));
       }},
      {"export to stdout", "export ex.prj", 0, {"\"version\": 1", "\"backgroundPicture\": \"example_title.bmp\""}, {}},
      {"an import mistake writes nothing",
       "import bad.json --out bad.prj",
       1,
       {},
       {"brambling import: bad.json: menus[0].pages[0].buttons[0].command.category: unknown value \"Play\""},
       [&](const CommandResult&) { EXPECT_FALSE(fs::exists(temp / "bad.prj")); }},
      {"a number beyond a double's range is a mistake with its place",
       "import huge.json --out huge.prj",
       1,
       {},
       {"brambling import: huge.json: parse error at line 1, column 19: number overflow parsing '1E400'"},
       [&](const CommandResult&) { EXPECT_FALSE(fs::exists(temp / "huge.prj")); }},
      {"import needs --out", "import ex.json", 2, {}, {"--out PROJECT.prj is needed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandResult r = Brambling(temp, c.arguments, c.home, c.environment);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const std::string& piece : c.out) EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
    for (const std::string& piece : c.err) EXPECT_NE(r.err.find(piece), std::string::npos) << piece << "\n" << r.err;
    if (c.check) c.check(r);
  }
}

TEST_F(CliBehaviourTest, HelpOnEveryCommand) {
  const CommandResult list = Brambling(temp, "--help", false);
  ASSERT_EQ(list.exitCode, 0);
  std::istringstream lines(list.out);
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!StartsWith(line, "  brambling ") || StartsWith(line, "  brambling --")) continue;
    const std::string name = line.substr(12, line.find(' ', 12) - 12);
    SCOPED_TRACE(name);
    const CommandResult r = Brambling(temp, name + " --help", false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(StartsWith(r.out, "usage: brambling " + name + " ")) << r.out;
    ++commands;
  }
  EXPECT_GE(commands, 7);
}

// A project and its pictures move together to another folder: the stored
// paths name the old place, the pictures are found beside the project file,
// and the disc is the one the old place gave, byte for byte.
TEST_F(CliBehaviourTest, AMovedProjectStillBuilds) {
  fs::create_directories(temp / "old");
  ASSERT_EQ(Brambling(temp, "make-example old/ex.prj").exitCode, 0);
  ASSERT_EQ(Brambling(temp, "export old/ex.prj --out old/ex.json").exitCode, 0);
  const CommandResult before = Brambling(temp, "build old/ex.prj --output disc1 --yes");
  ASSERT_EQ(before.exitCode, 0) << before.err;

  fs::rename(temp / "old", temp / "new");
  const CommandResult moved = Brambling(temp, "build new/ex.prj --output disc2 --yes");
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_NE(moved.err.find("old\\example_title.bmp is not there; using " + temp / "new/example_title.bmp" +
                           " beside the project file"),
            std::string::npos)
      << moved.err;

  // The text form moves as well: its paths are relative to its own folder.
  const CommandResult imported = Brambling(temp, "import new/ex.json --out new/again.prj");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const CommandResult again = Brambling(temp, "build new/again.prj --output disc3 --yes");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err.find("is not there"), std::string::npos) << again.err;

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp / "disc1")) names.push_back(entry.path().filename().string());
  EXPECT_GE(names.size(), 7u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string first = ReadText(temp / "disc1/" + name);
    EXPECT_TRUE(first == ReadText(temp / "disc2/" + name));
    EXPECT_TRUE(first == ReadText(temp / "disc3/" + name));
  }

  // Moved again, and now without the picture: the message names both places.
  fs::remove(temp / "new/example_title.bmp");
  const CommandResult missing = Brambling(temp, "build new/ex.prj --output disc4 --yes");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("入力ファイルが見つかりません."), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find(temp / "old/example_title.bmp: No such file or directory; nor is " +
                             temp / "new/example_title.bmp"),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace brambling
