// "本編の設定" as a user drives it: the folder check of "設定(&S)" in both
// source modes (the message, the dialog kept open, nothing stored), the
// folder chooser behind "参照...", the boxes that follow the First Play list
// and the source radios, and defaults followed by Cancel.
#include "ui/app/main_feature_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>

#include "base/sjis.h"
#include "support/chooser_fixtures.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"

namespace brambling {
namespace {

using test::Find;
using test::RecordingSink;

constexpr const char* kFolderMessage =
    "入力元フォルダはフルパス（例：C:\\INPUT）で指定してください.\n（C: はホームフォルダ, Z: は / を指します. / や ~/ "
    "で始まるパスもそのまま使えます.）";

class MainFeatureDialogTest : public ::testing::Test {
 protected:
  MainFeatureDialogTest() : project_(NewZeroedProject()) {
    test::TestApplication();
    ApplyStartupDefaults(*project_, "C:\\prog\\");
  }
  std::unique_ptr<Project> project_;
  test::ChooserTree tree_;
  RecordingSink messages_;
};

TEST_F(MainFeatureDialogTest, SetChecksTheFolderInBothSourceModes) {
  struct Case {
    const char* folder;
    const char* sourceRadio;
    bool stored;
  } cases[] = {
      {"C:", "id104", true},  // the appended backslash makes it the drive root
      {"D:\\pics", "id103", true}, {"", "id104", false}, {"INPUT\\", "id104", false}, {"C;\\INPUT", "id103", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Project> before = std::make_unique<Project>(*project_);
    messages_.messages.clear();
    MainFeatureDialog dialog(nullptr, *project_, tree_.host(), messages_);
    dialog.show();
    QTest::mouseClick(Find<QRadioButton>(&dialog, c.sourceRadio), Qt::LeftButton);
    Find<QComboBox>(&dialog, "id101")->setCurrentIndex(0);
    Find<QLineEdit>(&dialog, "id108")->setText(c.folder);
    QTest::keyClick(&dialog, Qt::Key_Return);  // "設定(&S)"
    if (c.stored) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.folder;
      EXPECT_TRUE(messages_.messages.empty()) << c.folder;
      EXPECT_EQ(FieldText(project_->inputFolder), c.folder);  // as typed
      EXPECT_EQ(project_->mainFeatureLength, 1);
      EXPECT_EQ(static_cast<uint32_t>(project_->mainFeatureSource) >> 31, std::strcmp(c.sourceRadio, "id103") == 0);
    } else {
      ASSERT_EQ(messages_.messages.size(), 1u) << c.folder;
      EXPECT_EQ(messages_.messages[0].title, "エラー");
      EXPECT_EQ(messages_.messages[0].icon, MessageIcon::Warning);
      EXPECT_EQ(messages_.messages[0].text, kFolderMessage);
      EXPECT_TRUE(dialog.isVisible()) << c.folder;
      EXPECT_EQ(std::memcmp(project_.get(), before.get(), sizeof(Project)), 0) << c.folder;
    }
    *project_ = *before;
  }
}

TEST_F(MainFeatureDialogTest, BrowseStartsAtTheFolderTextAndPutsTheChoiceThere) {
  const std::string stored(FieldText(project_->inputFolder));
  MainFeatureDialog dialog(nullptr, *project_, tree_.host(), messages_);
  dialog.show();
  auto* folder = Find<QLineEdit>(&dialog, "id108");
  folder->setText("C:\\A");
  QString title;
  test::WhenModalOpens([&title](QWidget* chooser) {
    title = chooser->windowTitle();
    auto* folders = Find<QListWidget>(chooser, "id102");
    folders->setCurrentRow(folders->row(folders->findItems("B", Qt::MatchExactly).value(0)));
    QTest::keyClick(chooser, Qt::Key_Return);
  });
  QTest::mouseClick(Find<QPushButton>(&dialog, "id109"), Qt::LeftButton);
  EXPECT_EQ(title, "入力元フォルダ選択");
  EXPECT_EQ(folder->text(), "C:\\A\\B\\");
  EXPECT_EQ(FieldText(project_->inputFolder), stored);  // stored only by "設定(&S)"
}

TEST_F(MainFeatureDialogTest, BoxesFollowFirstPlayAndSourceAndDefaultsThenCancelChangeNothing) {
  project_->firstPlaySetting = 0x03000502;
  project_->mainFeatureSource = static_cast<int32_t>(0x80102030u);
  std::unique_ptr<Project> before = std::make_unique<Project>(*project_);
  MainFeatureDialog dialog(nullptr, *project_, tree_.host(), messages_);
  dialog.show();
  auto* vts = Find<QComboBox>(&dialog, "id114");
  auto* menu = Find<QComboBox>(&dialog, "id115");
  auto* folder = Find<QLineEdit>(&dialog, "id108");
  auto* blue = Find<QLineEdit>(&dialog, "id107");
  EXPECT_EQ(Find<QComboBox>(&dialog, "id112")->currentIndex(), 3);
  EXPECT_EQ(vts->currentIndex(), 5);
  EXPECT_EQ(menu->currentIndex(), 2);
  EXPECT_FALSE(vts->isEnabled());
  EXPECT_FALSE(menu->isEnabled());
  EXPECT_TRUE(folder->isEnabled());
  EXPECT_FALSE(blue->isEnabled());
  EXPECT_EQ(blue->text(), "48");

  Find<QComboBox>(&dialog, "id112")->setCurrentIndex(0);
  EXPECT_TRUE(vts->isEnabled());
  QTest::mouseClick(Find<QRadioButton>(&dialog, "id104"), Qt::LeftButton);
  EXPECT_FALSE(folder->isEnabled());
  EXPECT_TRUE(blue->isEnabled());

  folder->setText("C:\\KEEP");
  QTest::mouseClick(Find<QPushButton>(&dialog, "id117"), Qt::LeftButton);
  EXPECT_EQ(Find<QComboBox>(&dialog, "id101")->currentText(), " 5.0");
  EXPECT_EQ(Find<QComboBox>(&dialog, "id102")->currentText(), " 2.0");
  EXPECT_EQ(blue->text(), "128");
  EXPECT_EQ(folder->text(), "C:\\KEEP");
  EXPECT_TRUE(Find<QRadioButton>(&dialog, "id104")->isChecked());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(project_.get(), before.get(), sizeof(Project)), 0);
}

}  // namespace
}  // namespace brambling
