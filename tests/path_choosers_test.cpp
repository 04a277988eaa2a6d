// The folder and file choosers as a user drives them: the folder list moves
// on every change of selection, also by a click on the selected "..", a
// folder named with a trail byte 0x5C gets its backslash, and "選択(&S)"
// hands back the folder, or the folder and the selected file.
#include "ui/app/path_choosers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "support/chooser_fixtures.h"
#include "support/widget_fixtures.h"

namespace brambling {
namespace {

using test::ChooserTree;
using test::Find;
using test::kHyoCp932;

// Reads the rows back as shown, in display order, so a comparison checks the sorting as well as
// the contents.
QStringList Entries(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The text must occur once in the list. EXPECT records a miss without ending the test, which is
// why a return value of -1 is still needed for that case.
int Row(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  EXPECT_EQ(found.size(), 1) << text.toStdString();
  return found.isEmpty() ? -1 : list->row(found[0]);
}

// Sends a real mouse click to the middle of the row. visualItemRect answers in viewport
// coordinates, so the viewport gets the event and not the list itself. Unlike setCurrentRow, this
// also does something when the row is already the current one.
void ClickEntry(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

class PathChoosersTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is built, so the call stands here,
  // ahead of every test body.
  PathChoosersTest() { test::TestApplication(); }
  ChooserTree tree_;
};

TEST_F(PathChoosersTest, FolderListGoesDownByNameAndUpByDotDot) {
  PathChooserDialog dialog(nullptr, "出力先フォルダ選択", PathChooserModel::ForFolders(tree_.host()), "C:\\A\\B");
  dialog.show();
  auto* path = Find<QLabel>(&dialog, "id101");
  auto* folders = Find<QListWidget>(&dialog, "id102");
  auto* drives = Find<QListWidget>(&dialog, "id103");
  EXPECT_EQ(dialog.windowTitle(), "出力先フォルダ選択");
  EXPECT_EQ(path->text(), "C:\\A\\B\\");
  EXPECT_EQ(Entries(folders), (QStringList{"..", ".hidden", "X", "y"}));
  EXPECT_EQ(folders->currentRow(), 0);
  EXPECT_EQ(Entries(drives), (QStringList{"C :", "D :", "E :", "Z :"}));
  EXPECT_EQ(drives->currentRow(), 0);

  // Changes the selection without a mouse event, so the move into X has to come from the selection
  // change itself.
  folders->setCurrentRow(Row(folders, "X"));  // as the arrow keys move it
  EXPECT_EQ(path->text(), "C:\\A\\B\\X\\");
  EXPECT_EQ(Entries(folders), (QStringList{".."}));
  ClickEntry(folders, 0);  // ".." is selected already: the click still goes up
  EXPECT_EQ(path->text(), "C:\\A\\B\\");
  // Each move refills the list, so the row is looked up again by its text; a row number from the
  // previous listing may belong to another folder.
  ClickEntry(folders, Row(folders, ".."));
  EXPECT_EQ(path->text(), "C:\\A\\");
  ClickEntry(folders, Row(folders, "B"));
  EXPECT_EQ(path->text(), "C:\\A\\B\\");

  // The dialog was opened with show() and not run as a modal loop, so its result code can be read
  // right after the click.
  QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result(), "C:\\A\\B\\");
}

TEST_F(PathChoosersTest, FolderNameEndingInATrailByte0x5CStillGetsItsBackslash) {
  // In code page 932 the character 表 is the two bytes 0x95 0x5C. The start path therefore ends in
  // a byte equal to a backslash, and a test of the last byte alone would leave the closing
  // separator off.
  PathChooserDialog dialog(nullptr, "入力元フォルダ選択", PathChooserModel::ForFolders(tree_.host()),
                           "C:\\A\\" + kHyoCp932);
  dialog.show();
  auto* path = Find<QLabel>(&dialog, "id101");
  auto* folders = Find<QListWidget>(&dialog, "id102");
  EXPECT_EQ(path->text(), "C:\\A\\表\\");
  EXPECT_EQ(Entries(folders), (QStringList{"..", "inner"}));

  ClickEntry(folders, 0);  // "..": the 0x5C inside 表 is no backslash
  EXPECT_EQ(path->text(), "C:\\A\\");
  folders->setCurrentRow(Row(folders, "表"));
  EXPECT_EQ(path->text(), "C:\\A\\表\\");
  EXPECT_EQ(Entries(folders), (QStringList{"..", "inner"}));
  // The label shows the decoded character, while the result stays in code page 932 bytes: 0x95
  // 0x5C for the name, then a further 0x5C as the separator.
  EXPECT_EQ(dialog.Result(), "C:\\A\\" + kHyoCp932 + "\\");
}

TEST_F(PathChoosersTest, FileListShowsOneOrTwoPatternsAndAnEmptyListGivesTheFolder) {
  struct Case {
    const char* start;
    const char* pattern2;
    QStringList files;
    int choose;
    std::string result;
  } cases[] = {
      {"C:\\pics\\", "", {"b.BMP"}, 0, "C:\\pics\\b.BMP"},
      {"C:\\pics\\x.bmp", "*.JPG", {"a.jpg", "b.BMP", "C.Jpg"}, 2, "C:\\pics\\C.Jpg"},
      {"C:\\empty\\", "*.JPG", {}, -1, "C:\\empty\\"},
  };
  // The second case starts from x.bmp, which is not among the listed files: the folder part of a
  // start path counts, and the selection begins at the first row whatever name was given. With
  // nothing listed there is no row to click, and the result is the folder with its backslash.
  for (const Case& c : cases) {
    PathChooserDialog dialog(nullptr, "ページ背景画像選択",
                             PathChooserModel::ForFiles(tree_.host(), "*.BMP", c.pattern2), c.start);
    dialog.show();
    auto* files = Find<QListWidget>(&dialog, "id104");
    EXPECT_NE(dialog.findChild<QPushButton*>("id105"), nullptr);  // the root button
    EXPECT_EQ(Entries(files), c.files) << c.start;
    EXPECT_EQ(files->currentRow(), c.files.isEmpty() ? -1 : 0);
    if (c.choose >= 0) ClickEntry(files, c.choose);
    QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), c.result) << c.start;
  }
}

TEST_F(PathChoosersTest, ChooseFolderHandsBackTheFolderOrLeavesTheFieldOnCancel) {
  std::string folder = "C:\\A";
  // The key press is arranged first because ChooseFolder does not return until its dialog closes.
  // Had the cancelled dialog written its path back, the field would have gained a trailing
  // backslash; it must still read C:\A.
  test::WhenModalOpens([](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
  EXPECT_FALSE(ChooseFolder(nullptr, tree_.host(), "出力先フォルダ選択", folder));
  EXPECT_EQ(folder, "C:\\A");

  test::WhenModalOpens([](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Return); });
  EXPECT_TRUE(ChooseFolder(nullptr, tree_.host(), "出力先フォルダ選択", folder));
  EXPECT_EQ(folder, "C:\\A\\");
}

}  // namespace
}  // namespace brambling
