#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_failure.h"
#include "platform/host_files.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

TEST(Pattern, MatchesWithoutCaseAndTwoByteCharactersAsOne) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"PIC.BMP", "*.bmp", true},
      {"pic.bmp", "*.BMP", true},
      {"pic.jpeg", "*.JPG", false},
      {"pic.jpg.txt", "*.txt", true},
      {"a.txt", "*.*", true},
      {"README", "*.*", true},  // "*.*" takes names without a dot too
      {"README", "*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"\x95\x5c.bmp", "?.BMP", true},  // 表: one unit for "?"
      {"\x95\x5c.bmp", "??.bmp", false},
      {"\xb1.bmp", "?.bmp", true},      // half-width katakana: one byte
      {"\x82\x60", "\x82\x81", false},  // full-width Ａ and ａ are different characters
      {"x\x95\x5c"
       "y",
       "*\\*", false},  // the 0x5C trail byte is no backslash
      {"TMP_0001.bmp", "TMP_*.BMP", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "home/pics/sub");
    drives = DriveMap::Load(temp / "home", temp.slash());
  }
  std::string Home(const std::string& rest) const { return temp / ("home/" + rest); }
  TempFolder temp;
  DriveMap drives;
};

TEST_F(HostFilesTest, ListingFiltersByPatternAndGivesAttributes) {
  WriteFile(Home("pics/b.BMP"), "12345");
  WriteFile(Home("pics/A.jpg"), "");
  WriteFile(Home("pics/c.bmp"), "");
  WriteFile(Home("pics/.hidden.bmp"), "");
  WriteFile(Home("pics/ro.bmp"), "");
  WriteFile(Home("pics/表.bmp"), "");
  WriteFile(Home("pics/\xF0\x9F\x98\x80.bmp"), "");  // no CP932 name: left out
  ::chmod(Home("pics/ro.bmp").c_str(), 0444);

  std::vector<FolderEntry> bmp = ListFolder(drives, "C:\\PICS\\", "*.bmp");
  std::vector<std::string> names;
  for (const FolderEntry& e : bmp) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.bmp", "b.BMP", "c.bmp", "ro.bmp", "\x95\x5c.bmp"}));
  EXPECT_EQ(bmp[0].attributes, kAttrHidden);
  EXPECT_EQ(bmp[1].attributes, 0u);
  EXPECT_EQ(bmp[1].size, 5u);
  EXPECT_EQ(bmp[3].attributes, kAttrReadOnly);

  std::vector<FolderEntry> all = ListFolder(drives, "C:\\pics", "*");
  ASSERT_EQ(all.size(), 7u);  // six CP932 names and "sub"; no "." or ".."
  EXPECT_EQ(all[6].name, "\x95\x5c.bmp");
  EXPECT_EQ(all[5].name, "sub");
  EXPECT_EQ(all[5].attributes, kAttrFolder);

  EXPECT_TRUE(ListFolder(drives, "C:\\missing", "*").empty());
  EXPECT_TRUE(ListFolder(drives, "pics", "*").empty());
}

TEST_F(HostFilesTest, MakePathCreatesEveryLevelAndTellsWhetherItExists) {
  struct Case {
    std::string dos;
    int result;
  } cases[] = {
      {"C:\\out\\VIDEO_TS", 0},
      {"C:\\out\\VIDEO_TS", 0},  // already there
      {"C:\\deep\\a\\b\\c\\", 0},
      {"C:\\OUT\\Second", 0},  // "out" is found without regard to case
      {"C:\\\x95\x5c\\x", 0},  // 表: its 0x5C byte does not end a level
      {"C:\\", 1},             // three characters only
      {"out\\x", 1},
      {"C:out", 1},
      {"Q:\\x", 1},  // unmapped drive
      {"C:\\file.txt\\below", 1},
  };
  WriteFile(Home("file.txt"), "");
  for (const Case& c : cases) EXPECT_EQ(MakePath(drives, c.dos), c.result) << c.dos;
  EXPECT_TRUE(fs::is_directory(Home("out/VIDEO_TS")));
  EXPECT_TRUE(fs::is_directory(Home("deep/a/b/c")));
  EXPECT_TRUE(fs::is_directory(Home("out/Second")));
  EXPECT_FALSE(fs::exists(Home("OUT")));
  EXPECT_TRUE(fs::is_directory(Home("表/x")));
}

TEST_F(HostFilesTest, DeleteReadOnlyAndExistence) {
  WriteFile(Home("pics/a.bmp"), "");
  EXPECT_TRUE(DosFileExists(drives, "C:\\PICS\\A.BMP"));
  EXPECT_FALSE(DosFileExists(drives, "C:\\pics"));
  EXPECT_TRUE(DosFolderExists(drives, "C:\\pics"));
  EXPECT_FALSE(DosFolderExists(drives, "C:\\pics\\a.bmp"));

  ::chmod(Home("pics/a.bmp").c_str(), 0444);
  EXPECT_TRUE(IsDosFileReadOnly(drives, "C:\\pics\\a.bmp"));
  EXPECT_TRUE(ClearDosReadOnly(drives, "C:\\pics\\a.bmp"));
  EXPECT_FALSE(IsDosFileReadOnly(drives, "C:\\pics\\a.bmp"));
  struct stat st;
  ASSERT_EQ(::stat(Home("pics/a.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // only u+w was added
  EXPECT_TRUE(DosLastWriteTime(drives, "C:\\pics\\a.bmp").has_value());

  EXPECT_TRUE(DeleteDosFile(drives, "C:\\pics\\A.bmp"));
  EXPECT_FALSE(fs::exists(Home("pics/a.bmp")));
  EXPECT_FALSE(DeleteDosFile(drives, "C:\\pics\\a.bmp"));
  EXPECT_FALSE(DeleteDosFile(drives, "C:\\pics\\sub"));  // a folder is not deleted
  EXPECT_TRUE(fs::is_directory(Home("pics/sub")));
}

TEST_F(HostFilesTest, DriveStates) {
  WriteFile(temp / "drives.txt", "D: " + (temp / "missing") + "\nE: " + (temp / "home/pics") + "\n");
  DriveMap map = DriveMap::Load(temp / "home", temp.slash());
  EXPECT_EQ(QueryDrive(map, 'C'), DriveState::Fixed);
  EXPECT_EQ(QueryDrive(map, 'c'), DriveState::Fixed);
  EXPECT_EQ(QueryDrive(map, 'Z'), DriveState::Fixed);
  EXPECT_EQ(QueryDrive(map, 'E'), DriveState::Fixed);
  EXPECT_EQ(QueryDrive(map, 'D'), DriveState::Unreadable);  // mapped folder does not exist
  EXPECT_EQ(QueryDrive(map, 'A'), DriveState::NoDrive);
}

TEST_F(HostFilesTest, WholeFilesAndBlocks) {
  const std::string path = temp / "data.bin";
  const std::string bytes("a\0b\xff", 4);
  EXPECT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
  auto read = ReadWholeFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
  EXPECT_FALSE(ReadWholeFile(temp / "missing"));
  EXPECT_FALSE(ReadWholeFile(temp.path()));  // a folder
  EXPECT_FALSE(WriteWholeFile(temp / "missing/x", "x", 1));

  auto file = HostFile::OpenForReading(path);
  ASSERT_TRUE(file);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, 3), 3u);
  EXPECT_EQ(file->Read(buffer, 8), 1u);  // short at the end
  EXPECT_FALSE(HostFile::OpenForReading(temp.path()));
  EXPECT_TRUE(HostFileExists(path));
  EXPECT_TRUE(DeleteHostFile(path));
  EXPECT_FALSE(DeleteHostFile(path));
}

TEST_F(HostFilesTest, UpdateInPlaceSeekAndSize) {
  const std::string path = temp / "vob.bin";
  ASSERT_TRUE(WriteWholeFile(path, "0123456789", 10));
  EXPECT_FALSE(HostFile::OpenForUpdate(temp / "missing"));  // nothing is created
  EXPECT_FALSE(HostFile::OpenForUpdate(temp.path()));
  auto file = HostFile::OpenForUpdate(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Seek(4));
  EXPECT_EQ(file->Size(), uint64_t{10});  // the position stays
  EXPECT_TRUE(file->Write("ab", 2));
  ASSERT_TRUE(file->Seek(3));
  char buffer[4];
  EXPECT_EQ(file->Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3ab6");
  ASSERT_TRUE(file->Seek(100));  // past the end: reads find nothing
  EXPECT_EQ(file->Read(buffer, 4), 0u);
  EXPECT_FALSE(file->readFailed());
  EXPECT_TRUE(file->Close());
  EXPECT_FALSE(file->Close());
  EXPECT_EQ(HostFileSize(path), uint64_t{10});
  EXPECT_FALSE(HostFileSize(temp / "missing"));
  EXPECT_TRUE(HostPathExists(temp.path()));
  EXPECT_FALSE(HostFileExists(temp.path()));
  EXPECT_TRUE(HostLastWriteTime(path));
  EXPECT_FALSE(HostLastWriteTime(temp / "missing"));
}

TEST_F(HostFilesTest, ReaderGivesEveryByteAcrossItsBlocks) {
  std::string bytes(10000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  const std::string path = temp / "list.lst";
  ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
  auto file = HostFile::OpenForReading(path);
  ASSERT_TRUE(file);
  HostFileReader reader(std::move(*file));
  std::string read;
  for (int c = reader.Get(); c >= 0; c = reader.Get()) read.push_back(static_cast<char>(c));
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(reader.Get(), -1);
  EXPECT_FALSE(reader.failed());
}

}  // namespace
}  // namespace brambling

namespace brambling {
namespace {

TEST(HostTrees, FoldersAreRenamedSwappedInOneStepAndRemovedWhole) {
  test::TempFolder temp;
  fs::create_directories(temp / "new/VIDEO_TS");
  test::WriteFile(temp / "new/VIDEO_TS/VIDEO_TS.IFO", "new");
  fs::create_directories(temp / "out");
  test::WriteFile(temp / "out/VIDEO_TS.IFO", "old");
  ASSERT_TRUE(ExchangeHostPaths(temp / "new/VIDEO_TS", temp / "out"));
  EXPECT_EQ(test::ReadText(temp / "out/VIDEO_TS.IFO"), "new");
  EXPECT_EQ(test::ReadText(temp / "new/VIDEO_TS/VIDEO_TS.IFO"), "old");
  EXPECT_FALSE(ExchangeHostPaths(temp / "missing", temp / "out"));
  ASSERT_TRUE(RenameHostPath(temp / "new/VIDEO_TS", temp / "moved"));
  EXPECT_EQ(test::ReadText(temp / "moved/VIDEO_TS.IFO"), "old");
  EXPECT_FALSE(RenameHostPath(temp / "nothing", temp / "x"));
  EXPECT_TRUE(LastHostFailure().has_value());
  fs::create_directories(temp / "moved/a/b");
  EXPECT_TRUE(RemoveHostTree(temp / "moved"));
  EXPECT_FALSE(fs::exists(temp / "moved"));
  EXPECT_TRUE(RemoveHostTree(temp / "never-there"));
}

}  // namespace
}  // namespace brambling
