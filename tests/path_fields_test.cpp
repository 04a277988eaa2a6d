// Path fields on a Linux desktop: a host path typed into any path field
// ("/…", "~/…") is stored as its DOS path through the drive map, a relative
// text still gets its message (now with the line on how drives map), every
// path shows in one font that draws "\" as a backslash; and a dialog never
// stores a character Shift-JIS cannot hold without a word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "edit/background_dialog_values.h"
#include "edit/dialog_fields.h"
#include "edit/label_dialog_values.h"
#include "edit/small_dialog_values.h"
#include "model/project.h"
#include "support/chooser_fixtures.h"
#include "support/edit_fixtures.h"
#include "support/recorders.h"
#include "support/widget_fixtures.h"
#include "ui/app/main_feature_dialog.h"
#include "ui/app/main_window.h"
#include "ui/app/path_choosers.h"
#include "ui/controls/dialog_controls.h"
#include "ui/editor/flow_in_dialog.h"
#include "ui/editor/label_dialog.h"
#include "ui/editor/page_background_dialog.h"

namespace brambling {
namespace {

using test::Find;

class PathFieldsTest : public ::testing::Test {
 protected:
  PathFieldsTest() : project_(test::ProjectWithPages({{}})) {
    test::TestApplication();
    project_->pages[0].labelCount = 1;
  }
  const DriveMap& drives() const { return tree_.host().drives; }
  DialogRequest<PageBackgroundDialogValues> BackgroundRequest() {
    DialogRequest<PageBackgroundDialogValues> r{
        DialogKind::PageBackground, "ページ背景設定", 0, -1, PageBackgroundValuesOf(*project_, 0), {}};
    r.submit = [this](PageBackgroundDialogValues& v) { return StorePageBackground(v, *project_, 0, drives(), sink_); };
    return r;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const test::RecordedMessage& m : sink_.messages) texts.push_back(m.text);
    return texts;
  }

  std::unique_ptr<Project> project_;
  test::ChooserTree tree_;
  test::RecordingSink sink_;
};

TEST_F(PathFieldsTest, TypedHostPathsBecomeDosPathsThroughTheDriveMap) {
  const std::string home = tree_.Host("home");
  struct Case {
    std::string typed;
    std::string dos;
  } cases[] = {
      {"~/pics/b.BMP", "C:\\pics\\b.BMP"},
      {"~", "C:\\"},
      {home + "/pics/b.BMP", "C:\\pics\\b.BMP"},  // the longest root names it
      {tree_.Host("data/top"), "E:\\top"},        // a drive of drives.txt
      {"/usr/share", "Z:\\usr\\share"},
      {"pics/b.BMP", "pics/b.BMP"},  // relative: as typed, for the message
      {"~user/pics", "~user/pics"},
      {"C:\\pics\\b.BMP", "C:\\pics\\b.BMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosPathOfTyped(c.typed, drives()), c.dos) << c.typed;
}

TEST_F(PathFieldsTest, ThePageBackgroundTakesAHostPathAndRefusesARelativeOne) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused with the full-path message
  } cases[] = {{"~/pics/b.BMP", "C:\\pics\\b.BMP"}, {"pics/b.BMP", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    sink_.messages.clear();
    DialogRequest<PageBackgroundDialogValues> request = BackgroundRequest();
    PageBackgroundDialog dialog(nullptr, request, tree_.host());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(Find<QRadioButton>(&dialog, "pictureRadio"), Qt::LeftButton, {}, QPoint(4, 4));
    QLineEdit* path = Find<QLineEdit>(&dialog, "picturePathEdit");
    path->setFocus();
    path->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(path, Qt::Key_Tab);  // leaving the field shows its DOS path
    if (c.stored) {
      EXPECT_EQ(path->text(), QString::fromUtf8(c.stored));
    }
    QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
    if (c.stored) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(FieldText(project_->pages[0].backgroundPath), c.stored);
      EXPECT_TRUE(sink_.messages.empty());
    } else {
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(Texts(), std::vector<std::string>{
                             "JPEG/BMPファイルはフルパス（例：C:\\INPUT\\A.JPG）で指定してください.\n"
                             "（C: はホームフォルダ, Z: は / を指します. / や ~/ で始まるパスもそのまま使えます.）"});
    }
  }
}

TEST_F(PathFieldsTest, TheLabelPictureFlowInFileAndInputFolderTakeHostPathsToo) {
  DialogRequest<LabelDialogValues> label{DialogKind::Label, "ラベル1編集", 0, 0, LabelValuesOf(*project_, 0, 0), {}};
  LabelDialogValues stored;
  label.submit = [&](LabelDialogValues& v) {
    stored = v;
    return true;
  };
  LabelDialog labelDialog(nullptr, label, tree_.host());
  labelDialog.show();
  Find<QLineEdit>(&labelDialog, "picturePathEdit")->setText("~/pics/a.jpg");
  QTest::mouseClick(Find<QPushButton>(&labelDialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(stored.picturePath, "C:\\pics\\a.jpg");

  DialogRequest<FlowInDialogValues> flowIn{DialogKind::LabelFlowIn, "f", 0, 0, {"", false, false}, {}};
  FlowInDialogValues flowed;
  flowIn.submit = [&](FlowInDialogValues& v) {
    flowed = v;
    return true;
  };
  FlowInDialog flowInDialog(nullptr, flowIn, tree_.host());
  flowInDialog.show();
  Find<QLineEdit>(&flowInDialog, "fileNameEdit")->setText(QString::fromStdString(tree_.Host("home/A/B/file.txt")));
  QTest::mouseClick(Find<QPushButton>(&flowInDialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(flowed.fileName, "C:\\A\\B\\file.txt");

  MainFeatureDialog mainFeature(nullptr, *project_, tree_.host(), sink_);
  mainFeature.show();
  QTest::mouseClick(Find<QRadioButton>(&mainFeature, "id103"), Qt::LeftButton, {}, QPoint(4, 4));
  Find<QLineEdit>(&mainFeature, "id108")->setText("~/pics");
  QTest::keyClick(&mainFeature, Qt::Key_Return);
  EXPECT_EQ(mainFeature.result(), QDialog::Accepted);
  EXPECT_EQ(FieldText(project_->inputFolder), "C:\\pics");
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(PathFieldsTest, TheMainWindowsOutputFolderTakesAHostPath) {
  test::RecordingSink sink;
  MainWindowOptions options;
  options.messages = &sink;
  MainWindow window(*project_, tree_.host(), options);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* folder = Find<QLineEdit>(&window, "id114");
  folder->setFocus();
  folder->setText("~/empty/VIDEO_TS");
  QTest::keyClick(folder, Qt::Key_Tab);
  EXPECT_EQ(folder->text(), "C:\\empty\\VIDEO_TS");
  // Typed and not yet left, the build and the save take it alike.
  folder->setText("~/empty/out");
  window.close();  // leaving stores the folder as the project's
  EXPECT_EQ(FieldText(project_->outputFolder), "C:\\empty\\out");
}

TEST_F(PathFieldsTest, EveryPathShowsInOneFontThatDrawsABackslash) {
  std::vector<std::pair<const char*, QWidget*>> fields;
  test::RecordingSink sink;
  MainWindowOptions options;
  options.messages = &sink;
  MainWindow window(*project_, tree_.host(), options);
  fields.emplace_back("main window", Find<QLineEdit>(&window, "id114"));
  DialogRequest<PageBackgroundDialogValues> request = BackgroundRequest();
  PageBackgroundDialog background(nullptr, request, tree_.host());
  fields.emplace_back("background", Find<QLineEdit>(&background, "picturePathEdit"));
  DialogRequest<LabelDialogValues> label{DialogKind::Label, "l", 0, 0, LabelValuesOf(*project_, 0, 0), {}};
  LabelDialog labelDialog(nullptr, label, tree_.host());
  fields.emplace_back("label", Find<QLineEdit>(&labelDialog, "picturePathEdit"));
  DialogRequest<FlowInDialogValues> flowIn{DialogKind::LabelFlowIn, "f", 0, 0, {"", false, false}, {}};
  FlowInDialog flowInDialog(nullptr, flowIn, tree_.host());
  fields.emplace_back("flow-in", Find<QLineEdit>(&flowInDialog, "fileNameEdit"));
  MainFeatureDialog mainFeature(nullptr, *project_, tree_.host(), sink);
  fields.emplace_back("main feature", Find<QLineEdit>(&mainFeature, "id108"));
  PathChooserDialog chooser(nullptr, "t", PathChooserModel::ForFolders(tree_.host()), "C:\\");
  fields.emplace_back("chooser", Find<QLabel>(&chooser, "id101"));

  for (const auto& [what, field] : fields) {
    SCOPED_TRACE(what);
    EXPECT_EQ(QFontInfo(field->font()).family(), "DejaVu Sans");
    EXPECT_EQ(field->font().families(), PathFont(QFont()).families());
    EXPECT_TRUE(QFontMetrics(field->font()).inFontUcs4('\\'));
  }
}

TEST_F(PathFieldsTest, CharactersOutsideShiftJisAreNamedAndTheDialogStaysOpen) {
  struct Case {
    const char* text;
    std::vector<std::string> outside;
  } cases[] = {
      {"寿司🍣한글 €", {"🍣", "한", "글", "€"}},
      {"🍣🍣", {"🍣"}},
      {"ﾗﾍﾞﾙ 名前 ～", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CharactersOutsideCp932(c.text), c.outside) << c.text;

  // The main feature's folder: the message names them; nothing is stored.
  const std::string before = test::Bytes(*project_);
  MainFeatureDialog dialog(nullptr, *project_, tree_.host(), sink_);
  dialog.show();
  Find<QLineEdit>(&dialog, "id108")->setText(QString::fromUtf8("C:\\寿司🍣"));
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Texts(), std::vector<std::string>{"次の文字はプロジェクトに保存できません（Shift-JIS にない文字です）.\n"
                                              "文字：🍣\n別の文字に置き換えてください."});
  EXPECT_TRUE(test::Bytes(*project_) == before);

  // The main window's output folder does not take them, and says which.
  {
    test::RecordingSink sink;
    MainWindowOptions options;
    options.messages = &sink;
    MainWindow window(*project_, tree_.host(), options);
    QLineEdit* folder = Find<QLineEdit>(&window, "id114");
    folder->setText("C:\\OUT");
    folder->setCursorPosition(folder->text().size());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("€"));
    QApplication::sendEvent(folder, &typed);
    EXPECT_EQ(folder->text(), "C:\\OUT");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "次の文字はプロジェクトに保存できません（Shift-JIS にない文字です）.\n"
              "文字：€\n別の文字に置き換えてください.");
    QTest::keyClicks(folder, "X");  // an ordinary character: no message
    EXPECT_EQ(folder->text(), "C:\\OUTX");
    EXPECT_EQ(sink.messages.size(), 1u);
  }

  // The page background's path, through a real message box.
  DialogRequest<PageBackgroundDialogValues> request = BackgroundRequest();
  PageBackgroundDialog background(nullptr, request, tree_.host());
  background.show();
  Find<QLineEdit>(&background, "picturePathEdit")->setText(QString::fromUtf8("C:\\€.bmp"));
  QString shown;
  test::WhenModalOpens([&](QWidget* box) {
    shown = qobject_cast<QMessageBox*>(box)->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(Find<QPushButton>(&background, "id1"), Qt::LeftButton);
  EXPECT_TRUE(shown.contains(QString::fromUtf8("文字：€")));
  EXPECT_TRUE(background.isVisible());
}

}  // namespace
}  // namespace brambling
