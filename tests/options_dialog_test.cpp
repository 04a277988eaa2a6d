// "オプション設定" as a user drives it: a damaged border opens repaired and
// is stored with its side border, the list's choice is stored, and the
// defaults followed by Cancel leave the project as it was.
#include "ui/app/options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <utility>

#include "support/widget_fixtures.h"

namespace brambling {
namespace {

using test::Find;

// Three tests each start from a project filled with startup defaults, open a dialog over it, find
// widgets by object name and drive them with simulated clicks and keys. They then compare the
// project's fields with what the widgets showed. The dialog works on the fixture's project
// directly, so the project has to outlive it; each dialog is a local of its test and is destroyed
// first. Storing happens only on acceptance, which is why fields are also read before accepting
// and after rejecting.
class OptionsDialogTest : public ::testing::Test {
 protected:
  OptionsDialogTest() : project_(NewZeroedProject()) {
    // Qt needs an application object before the first widget is constructed, so this comes before
    // any test body builds a dialog.
    test::TestApplication();
    ApplyStartupDefaults(*project_, "C:\\BRAMBLING\\");
  }
  std::unique_ptr<Project> project_;
};

TEST_F(OptionsDialogTest, BorderOutOfRangeOpensAt20AndAcceptStores20And30) {
  // 77 has no entry in the border list, so the dialog falls back to entry 20. The side border is
  // not shown but follows the border at one and a half times, fraction dropped: 20 gives 30, and 5
  // gives 7 in the next test.
  project_->overscanMargin = 77;
  project_->overscanMarginX = 115;
  OptionsDialog dialog(nullptr, *project_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "オプション設定");
  auto* border = Find<QComboBox>(&dialog, "id125");
  EXPECT_EQ(border->currentIndex(), 20);
  EXPECT_EQ(border->currentText(), " 20");
  EXPECT_EQ(project_->overscanMargin, 77);  // nothing stored by opening

  QTest::keyClick(&dialog, Qt::Key_Return);  // "設定(&S)" is the default button
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(project_->overscanMargin, 20);
  EXPECT_EQ(project_->overscanMarginX, 30);
}

TEST_F(OptionsDialogTest, AcceptStoresTheChosenEntries) {
  OptionsDialog dialog(nullptr, *project_);
  dialog.show();
  Find<QComboBox>(&dialog, "id125")->setCurrentIndex(5);
  QTest::mouseClick(Find<QRadioButton>(&dialog, "id118"), Qt::LeftButton);
  QTest::mouseClick(Find<QRadioButton>(&dialog, "id134"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>(&dialog, "id126"), Qt::LeftButton);  // was checked: strict limit
  Find<QComboBox>(&dialog, "id127")->setCurrentIndex(0);
  // List positions are offset by 32 from the stored values: 0 stores -32, 64 stores 32 and 40
  // stores 8.
  Find<QComboBox>(&dialog, "id128")->setCurrentIndex(64);
  Find<QComboBox>(&dialog, "id129")->setCurrentIndex(40);
  // Clicking id118 has to release id116, since both belong to one exclusive group.
  EXPECT_FALSE(Find<QRadioButton>(&dialog, "id116")->isChecked());
  QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(project_->overscanMargin, 5);
  EXPECT_EQ(project_->overscanMarginX, 7);
  EXPECT_EQ(project_->pictureQuality, 0);
  EXPECT_EQ(project_->qualityTendency, 0);
  EXPECT_EQ(project_->strictBitLimit, 1);
  EXPECT_EQ(project_->brightness, -32);
  EXPECT_EQ(project_->contrast, 32);
  EXPECT_EQ(project_->saturation, 8);
}

TEST_F(OptionsDialogTest, DefaultsThenCancelLeaveEveryField) {
  project_->pictureQuality = 1;
  project_->qualityTendency = 0;
  project_->overscanMargin = 7;
  project_->overscanMarginX = 10;
  project_->strictBitLimit = 1;
  project_->brightness = -3;
  project_->contrast = 4;
  project_->saturation = 32;
  // The copy is taken before the dialog exists, so a change made by opening it would show up too.
  std::unique_ptr<Project> before = std::make_unique<Project>(*project_);
  OptionsDialog dialog(nullptr, *project_);
  dialog.show();
  EXPECT_TRUE(Find<QRadioButton>(&dialog, "id117")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(&dialog, "id134")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(&dialog, "id126")->isChecked());
  EXPECT_EQ(Find<QComboBox>(&dialog, "id129")->currentText(), " +32");

  QTest::mouseClick(Find<QPushButton>(&dialog, "id130"), Qt::LeftButton);
  const std::pair<const char*, bool> radios[] = {{"id116", true}, {"id117", false}, {"id118", false},
                                                 {"id119", true}, {"id120", false}, {"id134", false}};
  for (const auto& [name, checked] : radios) EXPECT_EQ(Find<QRadioButton>(&dialog, name)->isChecked(), checked) << name;
  EXPECT_EQ(Find<QComboBox>(&dialog, "id125")->currentIndex(), 20);
  EXPECT_TRUE(Find<QCheckBox>(&dialog, "id126")->isChecked());
  for (const char* name : {"id127", "id128", "id129"}) EXPECT_EQ(Find<QComboBox>(&dialog, name)->currentIndex(), 32);

  QTest::keyClick(&dialog, Qt::Key_Escape);  // "ｷｬﾝｾﾙ(&C)"
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(project_.get(), before.get(), sizeof(Project)), 0);
}

}  // namespace
}  // namespace brambling
