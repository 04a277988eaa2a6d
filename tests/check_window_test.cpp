// The findings window as a user drives it: Enter and a double-click open a
// row's page and show the check run again, a finding about the project as
// a whole opens nothing, Esc and "閉じる" close; and the build's question
// lists a few findings, then "…" and the count.
#include "ui/app/check_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "base/message_sink.h"
#include "edit/check_rules.h"
#include "support/recorders.h"
#include "support/widget_fixtures.h"

namespace brambling {
namespace {

using test::Find;

CheckFinding OnPage(int page, int pageInMenu, bool changesButton, const char* text) {
  CheckFinding f;
  f.page = page;
  f.pageInMenu = pageInMenu;
  f.menuPages = 3;
  f.item = FindingItem::MenuButton;
  f.changesButton = changesButton;
  f.text = text;
  return f;
}

CheckFinding WholeProject(const char* text) {
  CheckFinding f;
  f.item = FindingItem::MainFeature;
  f.text = text;
  return f;
}

class CheckWindowTest : public ::testing::Test {
 protected:
  CheckWindowTest() {
    test::TestApplication();
    window_ = std::make_unique<CheckWindow>(
        nullptr,
        [this] {
          ++checks_;
          return results_[std::min(checks_, results_.size()) - 1];
        },
        [this](const CheckFinding& f) { opened_.push_back(f.page); });
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    list_ = Find<QTreeWidget>(window_.get(), "findingList");
  }
  QString Status() { return Find<QLabel>(window_.get(), "checkStatus")->text(); }
  void DoubleClick(int row) {
    const QRect box = list_->visualItemRect(list_->topLevelItem(row));
    // What the window system delivers: a click, then the second press as a
    // double-click and its release.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
  }

  // What the check returns on its first, second, ... run (the last again).
  std::vector<std::vector<CheckFinding>> results_ = {
      {OnPage(4, 2, true, "first"), OnPage(5, 3, false, "second"), WholeProject("whole")},
      {OnPage(5, 3, false, "second"), WholeProject("whole")}};
  std::size_t checks_ = 0;
  std::vector<int> opened_;
  std::unique_ptr<CheckWindow> window_;
  QTreeWidget* list_ = nullptr;
};

TEST_F(CheckWindowTest, RowsShowPageItemAndTextAndTheStatusCountsThem) {
  EXPECT_EQ(window_->windowTitle(), "点検結果");
  ASSERT_EQ(list_->topLevelItemCount(), 3);
  const QTreeWidgetItem* header = list_->headerItem();
  EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}), (QStringList{"ページ", "項目", "内容"}));
  const QTreeWidgetItem* first = list_->topLevelItem(0);
  EXPECT_EQ((QStringList{first->text(0), first->text(1), first->text(2)}),
            (QStringList{"ページ 5（タイトルメニュー 2/3）", "メニューボタン 1", "first"}));
  EXPECT_EQ(list_->topLevelItem(2)->text(0), "プロジェクト");
  EXPECT_EQ(Status(), "3 件の指摘があります.");
}

TEST_F(CheckWindowTest, TheWindowFitsAScreenOf1024By768) {
  const QRect frame = window_->frameGeometry();
  EXPECT_LE(frame.width(), 1024);
  EXPECT_LE(frame.height(), 768);
  EXPECT_LE(window_->width(), kCheckWindowWidth);
  EXPECT_TRUE(window_->screen()->availableGeometry().contains(QRect(QPoint(0, 0), window_->size())));
  // The columns of page and item show their words whole.
  const QString page = list_->topLevelItem(0)->text(0);
  EXPECT_GE(list_->columnWidth(0), list_->fontMetrics().horizontalAdvance(page));
}

TEST_F(CheckWindowTest, DoubleClickAndEnterOpenTheRowsPageAndTheCheckRunsAgain) {
  DoubleClick(0);
  EXPECT_EQ(opened_, std::vector<int>{4});
  EXPECT_EQ(checks_, 2u);
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  EXPECT_EQ(Status(), "2 件の指摘があります.");

  list_->setFocus();
  list_->setCurrentItem(list_->topLevelItem(0));
  QTest::keyClick(list_, Qt::Key_Return);
  EXPECT_EQ(opened_, (std::vector<int>{4, 5}));
  EXPECT_TRUE(window_->isVisible()) << "Enter opens the row, it does not close the window";

  DoubleClick(1);  // the project as a whole: no page to open
  EXPECT_EQ(opened_, (std::vector<int>{4, 5}));

  QTest::keyClick(list_, Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
  window_->show();
  QTest::mouseClick(Find<QPushButton>(window_.get(), "closeButton"), Qt::LeftButton);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(CheckWindowTest, NoFindingsSayTheProjectIsClean) {
  CheckWindow clean(
      nullptr, [] { return std::vector<CheckFinding>{}; }, [](const CheckFinding&) {});
  EXPECT_EQ(Find<QTreeWidget>(&clean, "findingList")->topLevelItemCount(), 0);
  EXPECT_EQ(Find<QLabel>(&clean, "checkStatus")->text(), "問題は見つかりませんでした.");
}

TEST(BuildQuestion, ListsFiveButtonFindingsThenTheCountAndAsksWhetherToGoOn) {
  std::vector<CheckFinding> findings = {WholeProject("not about a button")};
  for (int i = 0; i < 7; ++i) findings.push_back(OnPage(i, 1, true, "button"));
  test::RecordingSink sink(MessageAnswer::No);
  EXPECT_FALSE(ConfirmBuildAfterCheck(findings, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].title, "確認");
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Question);
  std::string expected = "次のボタンはコマンドのとおりに動作しません.\n";
  for (int i = 0; i < 5; ++i) expected += FindingLine(findings[1 + i]) + "\n";
  expected += "…（全 7 件）\n\n続行しますか？";
  EXPECT_EQ(sink.messages[0].text, expected);

  test::RecordingSink none(MessageAnswer::No);
  EXPECT_TRUE(ConfirmBuildAfterCheck({WholeProject("not about a button")}, none));
  EXPECT_TRUE(none.messages.empty());
}

}  // namespace
}  // namespace brambling
