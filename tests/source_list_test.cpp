// The picture lists of the main feature, over a folder tree held in memory
// (the lister keeps ListFolder's contract: patterns match without regard to
// case, "." and ".." are not listed).
#include "mux/source_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteFile;

// Handles just the two pattern shapes "*" and "*" plus a suffix. Only the name is folded to upper
// case, so the suffix has to be given in upper case: "c.Jpg" matches "*.JPG", but nothing would
// match "*.jpg".
bool MatchesIgnoringCase(std::string_view name, std::string_view pattern) {
  if (pattern == "*") return true;
  std::string_view suffix = pattern.substr(1);  // "*.BMP" -> ".BMP"
  if (name.size() < suffix.size()) return false;
  std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // The cast keeps toupper defined for bytes of 0x80 and above, such as the 0x83 lead bytes used
    // below, which may be negative as plain char.
    if (std::toupper(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  }
  return true;
}

// Folders by DOS path (ending in a backslash), with their entries.
struct FakeTree {
  // AddFiles keeps insertion order and Lister passes it on, so any order seen in the written lists
  // comes from MakeSourceList.
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::vector<std::string> asked;  // "folder|pattern" per listing

  void AddFiles(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) folders[folder].push_back({name, 0, 100, 0});
  }
  // The parent must end in a backslash, because the new key is parent + name + backslash. The bare
  // lookup at the end creates an empty listing for the folder and leaves one that already exists
  // untouched.
  void AddFolder(const std::string& parent, const std::string& name) {
    folders[parent].push_back({name, kAttrFolder, 0, 0});
    folders[parent + name + "\\"];
  }
  // The returned function holds a pointer to this tree, so the tree must outlive it. A folder the
  // tree doesn't know gives an empty listing, but the request is still recorded in asked. Files
  // and folders are returned alike; telling them apart by attribute is left to the caller.
  FolderLister Lister() {
    return [this](std::string_view folder, std::string_view pattern) {
      asked.push_back(std::string(folder) + "|" + std::string(pattern));
      std::vector<FolderEntry> out;
      auto it = folders.find(std::string(folder));
      if (it == folders.end()) return out;
      for (const FolderEntry& e : it->second) {
        if (MatchesIgnoringCase(e.name, pattern)) out.push_back(e);
      }
      return out;
    };
  }
};

// The result is either a picture count or one of the kSourceList codes.
struct ListRun {
  int result;
  std::string dirList, fileList;
};

ListRun MakeLists(FakeTree& tree, std::string_view input, int mode) {
  TempFolder dir;
  SourceListFiles files{dir.File(kDirListName), dir.File(kFileListName)};
  int result = MakeSourceList(tree.Lister(), files, input, mode);
  // Both lists are read back here because the temporary folder lasts only as long as this call.
  return {result, ReadText(files.dirListHost), ReadText(files.fileListHost)};
}

TEST(SourceList, FolderItselfInModeZero) {
  FakeTree tree;
  tree.AddFiles("C:\\PIC\\", {"c.Jpg", "b.JPG", "A.bmp", "d.png", "e.jpeg", "f.BMP.txt"});
  tree.AddFolder("C:\\PIC\\", "g.BMP");  // a folder is no picture
  tree.AddFiles("C:\\PIC\\g.BMP\\", {"inner.bmp"});
  ListRun run = MakeLists(tree, "C:\\PIC\\", 0);
  // A.bmp, b.JPG and c.Jpg count. "f.BMP.txt" ends in neither suffix, and the folder g.BMP matches
  // "*.BMP" by name but must be dropped by its attribute.
  EXPECT_EQ(run.result, 3);
  EXPECT_EQ(run.dirList, "C:\\PIC\\\n");
  EXPECT_EQ(run.fileList, "C:\\PIC\\A.bmp\nC:\\PIC\\b.JPG\nC:\\PIC\\c.Jpg\n");
  // Exactly one listing per picture pattern: mode 0 must not ask for subfolders, nor look inside
  // g.BMP.
  EXPECT_EQ(tree.asked, (std::vector<std::string>{"C:\\PIC\\|*.BMP", "C:\\PIC\\|*.JPG"}));
}

TEST(SourceList, SubFoldersInNameOrderThenTheFolderItself) {
  FakeTree tree;
  tree.AddFolder("C:\\PIC\\", "zeta");
  tree.AddFolder("C:\\PIC\\", "Alpha");
  tree.AddFolder("C:\\PIC\\", "beta");
  tree.AddFiles("C:\\PIC\\", {"top.bmp", "notes.txt"});
  tree.AddFiles("C:\\PIC\\zeta\\", {"z.jpg"});
  tree.AddFiles("C:\\PIC\\beta\\", {"b2.bmp", "B1.jpg"});
  ListRun run = MakeLists(tree, "C:\\PIC\\", 1);
  // Alpha holds no pictures yet still gets its line in the folder list.
  EXPECT_EQ(run.dirList, "C:\\PIC\\Alpha\\\nC:\\PIC\\beta\\\nC:\\PIC\\zeta\\\nC:\\PIC\\\n");
  // B1.jpg precedes b2.bmp although the two match different patterns, so the order runs across
  // both picture types within a folder.
  EXPECT_EQ(run.fileList, "C:\\PIC\\beta\\B1.jpg\nC:\\PIC\\beta\\b2.bmp\nC:\\PIC\\zeta\\z.jpg\nC:\\PIC\\top.bmp\n");
  EXPECT_EQ(run.result, 4);
}

TEST(SourceList, NameOrderFoldsAsciiButNotTrailBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"abc", "ABD", true},
      {"B", "a", false},    // a compares as A
      {"a", "_", true},     // A (0x41) before _ (0x5F)
      {"ab", "AB", false},  // equal
      {"AB", "ab", false},
      {"ab", "abc", true},                     // a prefix first
      {"\x83\x41", "\x83\x61", true},          // trail bytes 0x41 and 0x61 compare unchanged
      {"\x83\x61", "\x83\x42", false},         // trail 0x61 > 0x42, not folded to 0x41
      {"\x83\x61\x62", "\x83\x61\x43", true},  // after the pair b folds to B, before C
      {"\x81\x81\x61", "\x81\x81\x42", true},  // a lead-valued trail byte ends the pair: a, B
      {"\x88\xA0", "a", false},                // bytes unsigned: 0x88 after A
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SourceNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
  }
  // The same order, now through the written list: A (0x41), B (0x42), _ (0x5F), then the two names
  // led by 0x83. Folding the trail byte 0x61 to 0x41 would swap those last two.
  FakeTree tree;
  tree.AddFiles("C:\\PIC\\", {"\x83\x61.bmp", "_.jpg", "a.bmp", "\x83\x42.bmp", "B.bmp"});
  ListRun run = MakeLists(tree, "C:\\PIC\\", 0);
  EXPECT_EQ(run.fileList,
            "C:\\PIC\\a.bmp\nC:\\PIC\\B.bmp\nC:\\PIC\\_.jpg\nC:\\PIC\\\x83\x42.bmp\nC:\\PIC\\\x83\x61.bmp\n");
}

TEST(SourceList, CountCappedAt99WhileAllAreListed) {
  FakeTree tree;
  std::vector<std::string> names;
  // Starting at 1000 gives every name four digits, so no two names are equal.
  for (int i = 0; i < 150; ++i) names.push_back("P" + std::to_string(1000 + i) + ".jpg");
  tree.AddFiles("C:\\PIC\\", names);
  ListRun run = MakeLists(tree, "C:\\PIC\\", 0);
  EXPECT_EQ(run.result, 99);
  EXPECT_EQ(std::count(run.fileList.begin(), run.fileList.end(), '\n'), 150);
}

TEST(SourceList, AtMost9801FilesOverAllFolders) {
  FakeTree tree;
  for (const char* sub : {"a", "b"}) {
    tree.AddFolder("C:\\PIC\\", sub);
    std::vector<std::string> names;
    // Five digits throughout make name order the same as number order, which the cut-off check
    // below relies on.
    for (int i = 0; i < 5000; ++i) names.push_back(std::to_string(10000 + i) + ".bmp");
    tree.AddFiles(std::string("C:\\PIC\\") + sub + "\\", names);
  }
  ListRun run = MakeLists(tree, "C:\\PIC\\", 1);
  EXPECT_EQ(run.result, 99);
  EXPECT_EQ(std::count(run.fileList.begin(), run.fileList.end(), '\n'), 9801);
  // Folder a uses 5000 of the 9801 places, leaving 4801 for b: 10000 to 14800. So 14800 is the
  // last name written and 14801 the first left out.
  EXPECT_NE(run.fileList.find("C:\\PIC\\b\\14800.bmp\n"), std::string::npos);
  EXPECT_EQ(run.fileList.find("C:\\PIC\\b\\14801.bmp\n"), std::string::npos);
}

TEST(SourceList, TooManySubFolders) {
  for (int folders : {9800, 9801}) {
    FakeTree tree;
    // The entries are pushed directly, without AddFolder, so the subfolders have no listing of
    // their own and come back empty. That is why the accepted count of 9800 ends in
    // kSourceListNone; one more folder gives the other code.
    for (int i = 0; i < folders; ++i) tree.folders["C:\\PIC\\"].push_back({"D" + std::to_string(i), kAttrFolder, 0, 0});
    ListRun run = MakeLists(tree, "C:\\PIC\\", 1);
    EXPECT_EQ(run.result, folders == 9800 ? kSourceListNone : kSourceListTooManyFolders) << folders;
  }
}

TEST(SourceList, ErrorCodes) {
  TempFolder dir;
  FakeTree tree;
  tree.AddFiles("C:\\PIC\\", {"a.bmp"});
  // The folder "missing" is never created, so a list at this path cannot be opened for writing.
  std::string missing = dir.File("missing/x.lst");
  std::string good = dir.File("ok.lst");
  EXPECT_EQ(MakeSourceList(tree.Lister(), {missing, good}, "C:\\PIC\\", 0), kSourceListDirListFailed);
  EXPECT_EQ(MakeSourceList(tree.Lister(), {good, missing}, "C:\\PIC\\", 0), kSourceListFileListFailed);
  // Lists that cannot be stored (a full device) are failures, not empty lists.
  EXPECT_EQ(MakeSourceList(tree.Lister(), {"/dev/full", good}, "C:\\PIC\\", 0), kSourceListDirListFailed);
  EXPECT_EQ(MakeSourceList(tree.Lister(), {good, "/dev/full"}, "C:\\PIC\\", 0), kSourceListFileListFailed);
  // The tree has no C:\EMPTY\, so its listings are empty. Finding no pictures has its own code,
  // distinct from a list that could not be written.
  EXPECT_EQ(MakeSourceList(tree.Lister(), {good, dir.File("f.lst")}, "C:\\EMPTY\\", 1), kSourceListNone);
  EXPECT_EQ(ReadText(dir.File("f.lst")), "");
}

// Names that would make a line longer than a DOS path, or that hold a line
// break, are left out instead of turning into wrong paths.
TEST(SourceList, UnfitNamesAreLeftOut) {
  FakeTree tree;
  const std::string input = "C:\\P\\";                          // 5 bytes
  // 259 - 5 - 4 leaves 250 letters, the longest stem that fits; tooLong has 251 and makes a path
  // of 260 bytes.
  const std::string fits(kMaxDosPath - input.size() - 4, 'f');  // + ".bmp" = 259 bytes
  const std::string tooLong = fits + "g";
  tree.AddFiles(input, {fits + ".bmp", tooLong + ".bmp", "two\nlines.bmp", "ok.bmp"});
  // The closing backslash counts towards the limit as well: 259 - 5 - 1 leaves 253 letters, and
  // the folder with one more is dropped.
  const std::string folderFits(kMaxDosPath - input.size() - 1, 'd');  // + "\" = 259 bytes
  tree.AddFolder(input, folderFits);
  tree.AddFolder(input, folderFits + "e");
  ListRun run = MakeLists(tree, input, 1);
  EXPECT_EQ(run.dirList, input + folderFits + "\\\n" + input + "\n");
  EXPECT_EQ(run.fileList, input + fits + ".bmp\n" + input + "ok.bmp\n");
  // Names left out are not counted either: two of the four files remain.
  EXPECT_EQ(run.result, 2);
}

TEST(SourceList, OverlongListLineIsSkippedWhole) {
  TempFolder dir;
  std::string path = dir.File("lines.lst");
  std::string exact(kMaxDosPath, 'x');
  // Four lines: 300 bytes, exactly the limit, a short one, and a last one with no line break after
  // it.
  ASSERT_TRUE(WriteFile(path, std::string(300, 'a') + "\n" + exact + "\nC:\\B\\\nlast"));
  std::optional<HostFile> opened = HostFile::OpenForReading(path);
  ASSERT_TRUE(opened);
  HostFileReader file(std::move(*opened));
  std::string line;
  EXPECT_EQ(ReadListLine(file, line), ListLine::kTooLong);
  // This read must give the full-length line. Had the long line been consumed only up to the
  // limit, its remaining letters would show up here as a line of their own.
  EXPECT_EQ(ReadListLine(file, line), ListLine::kLine);
  EXPECT_EQ(line, exact);
  EXPECT_EQ(ReadListLine(file, line), ListLine::kLine);
  EXPECT_EQ(line, "C:\\B\\");
  // Text that runs into the end of the file still counts as a line; kEnd comes only on the read
  // after it.
  EXPECT_EQ(ReadListLine(file, line), ListLine::kLine);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(ReadListLine(file, line), ListLine::kEnd);
}

}  // namespace
}  // namespace brambling
