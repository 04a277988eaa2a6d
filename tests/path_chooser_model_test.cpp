// What the choosers list and where a selection leads, without widgets: the
// drives of the drive map, the sorted folder list with "..", the file list
// of one or two patterns, the root, and paths with two-byte characters.
#include "edit/path_chooser_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/chooser_fixtures.h"

namespace brambling {
namespace {

using test::ChooserTree;
using test::kHyoCp932;
using Names = std::vector<std::string>;

int IndexOf(const Names& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

Names DriveTexts(const PathChooserModel& model) {
  Names texts;
  for (const ChooserDrive& drive : model.drives()) texts.push_back(drive.text);
  return texts;
}

TEST(PathChooserModel, DrivesAreTheMappedLettersAndAMissingFolderIsADriveWithoutMedium) {
  ChooserTree tree;
  PathChooserModel model = PathChooserModel::ForFolders(tree.host());
  model.Open("e:\\top");
  EXPECT_EQ(model.path(), "e:\\top\\");
  EXPECT_EQ(DriveTexts(model), (Names{"C :", "D :", "E :", "Z :"}));
  EXPECT_EQ(model.driveSelection(), 2);  // the path's letter, upper-cased

  model.SelectDrive(1);  // D: has no medium: its root, nothing listed
  EXPECT_EQ(model.path(), "D:\\");
  EXPECT_TRUE(model.folders().empty());
  EXPECT_EQ(model.driveSelection(), 1);

  model.SelectDrive(2);
  EXPECT_EQ(model.path(), "E:\\");
  EXPECT_EQ(model.folders(), (Names{"top"}));  // a root lists no ".."
}

TEST(PathChooserModel, OpeningPathsAndTheRootButton) {
  ChooserTree tree;
  struct Case {
    bool files;
    const char* start;
    const char* shown;
  } cases[] = {
      {false, "", "C:\\"},  // the root of the program's drive
      {false, "C:\\A\\B", "C:\\A\\B\\"},
      {false, "C:\\A\\B\\", "C:\\A\\B\\"},
      {false, "C:\\nothing", "C:\\nothing\\"},  // a missing folder lists nothing
      {true, "C:\\pics\\a.jpg", "C:\\pics\\"},
      {true, "C:\\pics", "C:\\"},  // the drive and folder of a start path
      {true, "", "C:\\"},
  };
  for (const Case& c : cases) {
    PathChooserModel model =
        c.files ? PathChooserModel::ForFiles(tree.host(), "*.BMP", "") : PathChooserModel::ForFolders(tree.host());
    model.Open(c.start);
    EXPECT_EQ(model.path(), c.shown) << c.start;
    if (std::string(c.start) == "C:\\nothing") {
      EXPECT_TRUE(model.folders().empty());
    }
    model.GoToRoot();
    EXPECT_EQ(model.path(), "C:\\") << c.start;
  }
}

TEST(PathChooserModel, FolderListIsSortedWithoutRegardToCaseAndKeepsHiddenFolders) {
  ChooserTree tree;
  PathChooserModel model = PathChooserModel::ForFolders(tree.host());
  model.Open("C:\\A\\B\\");
  EXPECT_EQ(model.folders(), (Names{"..", ".hidden", "X", "y"}));  // no files, no "."
  EXPECT_EQ(model.firstFolder(), 0);

  model.SelectFolder(IndexOf(model.folders(), ".."));
  EXPECT_EQ(model.path(), "C:\\A\\");
  EXPECT_EQ(model.folders(), (Names{"..", "B", kHyoCp932}));
  model.SelectFolder(IndexOf(model.folders(), ".."));
  model.SelectFolder(IndexOf(model.folders(), ".."));  // at the root ".." is not listed: nothing moves
  EXPECT_EQ(model.path(), "C:\\");
}

TEST(PathChooserModel, ParentOfAPathCountsOnlyBackslashesOfTheirOwn) {
  struct Case {
    std::string path, parent;
  } cases[] = {
      {"C:\\A\\B\\", "C:\\A\\"},
      {"C:\\A\\", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\A\\" + kHyoCp932 + "\\", "C:\\A\\"},
      {"C:\\" + kHyoCp932 + "\\", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParentFolderPath(c.path), c.parent) << c.path;
}

TEST(PathChooserModel, FileListHoldsTheFilesOfOneOrTwoPatterns) {
  ChooserTree tree;
  struct Case {
    const char* pattern1;
    const char* pattern2;
    Names files;
  } cases[] = {
      {"*.BMP", "", {"b.BMP"}},
      {"*.BMP", "*.JPG", {"a.jpg", "b.BMP", "C.Jpg"}},
      {"*.JPG", "*.jpg", {"a.jpg", "C.Jpg"}},  // a file matching both is listed once
      {"*.txt", "", {"notes.txt"}},
  };
  for (const Case& c : cases) {
    PathChooserModel model = PathChooserModel::ForFiles(tree.host(), c.pattern1, c.pattern2);
    model.Open("C:\\pics\\");
    EXPECT_EQ(model.files(), c.files) << c.pattern1 << " " << c.pattern2;
    EXPECT_EQ(model.folders(), (Names{"..", "sub"}));
    EXPECT_EQ(model.FileResult(model.firstFile()), "C:\\pics\\" + c.files[0]);
  }
}

}  // namespace
}  // namespace brambling
