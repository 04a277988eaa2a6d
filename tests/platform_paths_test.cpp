/*
 * Checks how text and paths cross between the DOS side (CP932, backslashes, drive letters) and the
 * host side (UTF-8, slashes). The code page tests come first because path conversion rests on
 * them: a path that cannot be converted has no counterpart on the other side. The drive map tests
 * then translate paths both ways over a real folder tree, and the last tests settle which folder
 * the program uses for its side files and what DOS name it gets through the map.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/host_paths.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// "表示": the second byte of 表 is 0x5C, a backslash when read byte by byte.
const std::string kHyojiCp932 = "\x95\x5c\x8e\xa6";

// Each row must convert in both directions. The strict functions return nullopt rather than a
// damaged string; the lossy one keeps what it can and puts U+FFFD, the bytes EF BF BD, in place of
// the lone lead byte.
TEST(CodePage, ConvertsBothWaysAndRefusesWhatCp932CannotHold) {
  struct Case {
    std::string utf8;
    std::string cp932;
  } cases[] = {
      {"", ""},
      {"ABC\\x", "ABC\\x"},
      {"ＭＳ 明朝", "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9"},
      {"表示", kHyojiCp932},
      {"～", "\x81\x60"},
      {"ﾒﾆｭｰ", "\xd2\xc6\xad\xb0"},  // half-width katakana: one byte each
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
  }
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80"), std::nullopt);  // emoji
  EXPECT_EQ(Utf8ToCp932("\x95\x5c"), std::nullopt);          // not UTF-8 at all
  EXPECT_EQ(Cp932ToUtf8("\x81"), std::nullopt);              // lead byte without its trail
  EXPECT_EQ(Cp932ToUtf8Lossy("A\x81"), "A\xEF\xBF\xBD");
}

// Valid UTF-8 is converted, and other bytes are taken as CP932 already: 0x96 cannot begin a UTF-8
// character, so that row passes through unchanged. The emoji's four bytes become one "?". Its
// literal is split before "b" because b is a hex digit and would be read as part of the \x80
// escape.
TEST(CodePage, PersonTextIsUtf8WhenValidElseCp932) {
  struct Case {
    const char* why;
    std::string in;
    std::string out;
  } cases[] = {
      {"ASCII stays", "Arial\r\n", "Arial\r\n"},
      {"BOM removed", "\xEF\xBB\xBFMS Gothic", "MS Gothic"},
      {"UTF-8 converted", "IPA明朝", "IPA\x96\xbe\x92\xa9"},
      {"UTF-8 with BOM converted", "\xEF\xBB\xBF明朝", "\x96\xbe\x92\xa9"},
      {"CP932 kept", "IPA\x96\xbe\x92\xa9", "IPA\x96\xbe\x92\xa9"},
      {"no CP932 place: ?",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PersonTextToCp932(c.in), c.out) << c.why;
}

class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = temp / "home";
    program = temp / "program";
    media = temp / "media";
    fs::create_directories(home + "/Docs");
    // Foo and foo side by side need a case-sensitive file system; they show that an exact match is
    // preferred to one that ignores case.
    fs::create_directories(home + "/Foo");
    fs::create_directories(home + "/foo");
    fs::create_directories(home + "/表示");
    fs::create_directories(program);
    fs::create_directories(media + "/disc");
    WriteFile(home + "/Docs/Read Me.TXT", "x");
    // The lines mix CR LF with LF, surround a root with blanks, and give F: and G: relative roots,
    // which are not accepted.
    WriteFile(program + "/drives.txt", "D: " + media +
                                           "\r\n"
                                           "e:   /no/such/folder   \n"
                                           "not a line\n"
                                           "F:relative\n"
                                           "G: relative/too\n");
    drives = DriveMap::Load(home, program + "/");
  }
  TempFolder temp;
  std::string home, program, media;
  DriveMap drives;
};

TEST_F(DriveMapTest, LoadsHomeRootAndDrivesTxt) {
  std::string letters;
  for (const DriveMap::Drive& d : drives.drives()) letters += d.letter;
  // C: (home) and Z: (the host root) are present without a line in drives.txt, and the list is in
  // letter order, which puts E: at index 2 below.
  EXPECT_EQ(letters, "CDEZ");  // bad lines are ignored, lower case letters accepted
  // The blanks around the root are gone, and a root that does not exist is still kept.
  EXPECT_EQ(drives.drives()[2].root, "/no/such/folder");
}

// Levels are resolved one at a time: in C:\DOCS\New\Sub\x.bmp, DOCS finds Docs on disk, New finds
// nothing, and the rest is appended as given. A trailing backslash comes back as a trailing slash.
TEST_F(DriveMapTest, DosToHostMatchesExactlyThenWithoutCase) {
  struct Case {
    std::string dos;
    std::optional<std::string> host;
  } cases[] = {
      {"C:\\Docs\\Read Me.TXT", home + "/Docs/Read Me.TXT"},
      {"c:\\docs\\read me.txt", home + "/Docs/Read Me.TXT"},
      {"C:\\Foo", home + "/Foo"},  // exact wins over the other case
      {"C:\\foo\\", home + "/foo/"},
      {"C:\\DOCS\\New\\Sub\\x.bmp", home + "/Docs/New/Sub/x.bmp"},  // missing levels kept as written
      {"C:\\" + kHyojiCp932 + "\\a.jpg", home + "/表示/a.jpg"},     // 0x5C trail byte is no separator
      {"C:\\", home + "/"},
      {"C:\\.\\Docs\\..\\..\\..\\Foo", home + "/Foo"},  // ".." stops at the drive's root
      {"D:\\DISC", media + "/disc"},
      {"Z:\\", "/"},
      {"z:\\tmp", "/tmp"},
      {"Q:\\x", std::nullopt},    // unmapped drive
      {"Docs\\x", std::nullopt},  // not a full path
      {"C:Docs", std::nullopt},
      {"C:\\\x81", std::nullopt},  // not valid CP932
  };
  for (const Case& c : cases) EXPECT_EQ(drives.ToHost(c.dos), c.host) << c.dos;
}

// Files under home lie under both C: and Z:, since Z: is "/"; the longer root wins, so Z: serves
// only what no other drive covers. The 300-letter name fails because "Z:\" makes it 303 bytes.
TEST_F(DriveMapTest, HostToDosTakesTheLongestRoot) {
  struct Case {
    std::string host;
    std::optional<std::string> dos;
  } cases[] = {
      {home + "/Docs/Read Me.TXT", "C:\\Docs\\Read Me.TXT"},
      {home, "C:\\"},
      {home + "/表示/", "C:\\" + kHyojiCp932 + "\\"},
      {media + "/disc/../disc/a.bmp", "D:\\disc\\a.bmp"},
      {"/etc/hosts", "Z:\\etc\\hosts"},
      {"/", "Z:\\"},
      {home + "/\xF0\x9F\x98\x80.prj", std::nullopt},  // CP932 cannot hold it
      {"/" + std::string(300, 'a'), std::nullopt},     // longer than 259 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(drives.ToDos(c.host), c.dos) << c.host;
  // Both ways give the same file back.
  EXPECT_EQ(drives.ToHost(*drives.ToDos(home + "/表示")), home + "/表示");
}

TEST(ProgramDirectory, HomeOptionIsCreatedAndNamedThroughTheMap) {
  TempFolder temp;
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", temp.path().c_str(), 1);
  // HOME points at the temporary folder during this call, so C: maps there and side\files gets a
  // C: name. HOME is put back before the first ASSERT, which could leave the test early.
  std::optional<HostContext> context = HostContext::Create(temp / "side/files");
  ::setenv("HOME", savedHome.c_str(), 1);
  ASSERT_TRUE(context);
  // The folder ends in a slash although the option had none, so side file names can be appended
  // directly.
  EXPECT_EQ(context->programDirectory.host, temp / "side/files/");
  EXPECT_TRUE(fs::is_directory(temp / "side/files"));
  EXPECT_EQ(context->programDirectory.dos, "C:\\side\\files\\");
  EXPECT_EQ(context->SideFile("brambling.DAT"), temp / "side/files/brambling.DAT");
}

TEST(ProgramDirectory, UnusableHomeOptionGivesNone) {
  TempFolder temp;
  WriteFile(temp / "file", "x");
  EXPECT_EQ(ResolveProgramDirectoryHost(temp / "file"), std::nullopt);
  // An empty option is not the same as no option: it gives no folder, while nullopt falls back to
  // the executable's folder, as the next test shows.
  EXPECT_EQ(ResolveProgramDirectoryHost(std::string()), std::nullopt);
}

TEST(ProgramDirectory, WithoutHomeOptionTheWritableExecutableFolderIsUsed) {
  // The test program's own folder is writable in a build tree.
  std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
  // On Linux /proc/self/exe links to the running program, so its parent is the folder expected
  // here.
  EXPECT_EQ(ResolveProgramDirectoryHost(std::nullopt), exeFolder);
}

}  // namespace
}  // namespace brambling
