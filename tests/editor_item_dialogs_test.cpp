// The editor's item dialogs as a user drives them: the picture checks of
// "設定(&S)" (the message, the dialog kept open, nothing stored), what the
// radios and check boxes enable, the items-per-line label, the three file
// choosers behind "参照...", what "設定(&S)" stores (the same bytes as the
// core's store with the same values), and every dialog cancelled through
// QtDialogHost storing nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "edit/background_dialog_values.h"
#include "edit/button_dialog_values.h"
#include "edit/item_operations.h"
#include "edit/label_dialog_values.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/chooser_fixtures.h"
#include "support/edit_fixtures.h"
#include "support/recorders.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"
#include "ui/editor/flow_in_dialog.h"
#include "ui/editor/label_dialog.h"
#include "ui/editor/link_button_dialog.h"
#include "ui/editor/menu_button_dialog.h"
#include "ui/editor/page_background_dialog.h"
#include "ui/editor/qt_dialog_host.h"
#include "ui/editor/several_buttons_dialog.h"

namespace brambling {
namespace {

using test::Bytes;
using test::Find;
using test::RecordingSink;

constexpr const char* kPicture = "C:\\pics\\b.BMP";  // in the chooser tree

class ItemDialogsTest : public ::testing::Test {
 protected:
  ItemDialogsTest() : project_(test::ProjectWithPages({{}})) {
    test::TestApplication();
    page().labelCount = 1;
    page().menuButtonCount = 3;
    page().linkButtonCount = 2;
  }
  MenuPage& page() { return project_->pages[0]; }
  const DriveMap& drives() const { return tree_.host().drives; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const test::RecordedMessage& m : messages_.messages) texts.push_back(m.text);
    return texts;
  }

  // Requests as the item operations make them, storing into project_.
  DialogRequest<PageBackgroundDialogValues> BackgroundRequest() {
    DialogRequest<PageBackgroundDialogValues> r{
        DialogKind::PageBackground, kPageBackgroundTitle, 0, -1, PageBackgroundValuesOf(*project_, 0), {}};
    r.submit = [this](PageBackgroundDialogValues& v) {
      return StorePageBackground(v, *project_, 0, drives(), messages_);
    };
    return r;
  }
  DialogRequest<LabelDialogValues> LabelRequest() {
    DialogRequest<LabelDialogValues> r{DialogKind::Label, "ラベル1編集", 0, 0, LabelValuesOf(*project_, 0, 0), {}};
    r.submit = [this](LabelDialogValues& v) { return StoreLabel(v, *project_, 0, 0, drives(), messages_).has_value(); };
    return r;
  }
  DialogRequest<MenuButtonDialogValues> MenuRequest(int button) {
    DialogRequest<MenuButtonDialogValues> r{
        DialogKind::MenuButtons, "メニューボタン2編集", 0, button, MenuButtonValuesOf(*project_, 0, button), {}};
    r.submit = [this, button](MenuButtonDialogValues& v) {
      StoreMenuButtons(v, *project_, 0, button);
      return true;
    };
    return r;
  }
  DialogRequest<LinkButtonDialogValues> LinkRequest(int button) {
    DialogRequest<LinkButtonDialogValues> r{
        DialogKind::LinkButtons, "リンクボタン1編集", 0, button, LinkButtonValuesOf(*project_, 0, button), {}};
    r.submit = [this, button](LinkButtonDialogValues& v) {
      StoreLinkButtons(v, *project_, 0, button);
      return true;
    };
    return r;
  }

  std::unique_ptr<Project> project_;
  test::ChooserTree tree_;
  RecordingSink messages_;
};

void Type(QWidget* dialog, const char* field, const QString& text) { Find<QLineEdit>(dialog, field)->setText(text); }
// Near the left end: a radio or check box answers only on its box and text.
void Click(QWidget* dialog, const char* control) {
  auto* button = Find<QAbstractButton>(dialog, control);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}
void Choose(QWidget* dialog, const char* list, int entry) { Find<QComboBox>(dialog, list)->setCurrentIndex(entry); }

TEST_F(ItemDialogsTest, PageBackgroundChecksThePictureAndStoresWhatTheCoreStores) {
  struct Case {
    const char* radio;
    const char* path;
    ColourFields colour;
    const char* message;  // nullptr: stored and closed
  } cases[] = {
      {"pictureRadio",
       "A.JPG",
       {},
       "JPEG/BMPファイルはフルパス（例：C:\\INPUT\\A.JPG）で指定してください.\n（C: はホームフォルダ, Z: は / "
       "を指します. / や ~/ で始まるパスもそのまま使えます.）"},
      {"pictureRadio", "C:\\none.jpg", {}, "JPEG/BMPファイルが存在しません.\nファイル名：C:\\none.jpg"},
      {"pictureRadio", kPicture, {"1", "2", "3"}, nullptr},
      {"colourRadio", "D:\\kept.jpg", {"300", "12abc", ""}, nullptr},
  };
  for (const Case& c : cases) {
    messages_.messages.clear();
    const std::unique_ptr<Project> before = std::make_unique<Project>(*project_);
    DialogRequest<PageBackgroundDialogValues> request = BackgroundRequest();
    PageBackgroundDialog dialog(nullptr, request, tree_.host());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "ページ背景設定");
    Click(&dialog, c.radio);
    const bool picture = std::string(c.radio) == "pictureRadio";
    EXPECT_EQ(Find<QLineEdit>(&dialog, "picturePathEdit")->isEnabled(), picture);
    EXPECT_EQ(Find<QPushButton>(&dialog, "browseButton")->isEnabled(), picture);
    EXPECT_EQ(Find<QLineEdit>(&dialog, "colourRed")->isEnabled(), !picture);
    Type(&dialog, "picturePathEdit", c.path);
    Type(&dialog, "colourRed", QString::fromStdString(c.colour.red));
    Type(&dialog, "colourGreen", QString::fromStdString(c.colour.green));
    Type(&dialog, "colourBlue", QString::fromStdString(c.colour.blue));
    QTest::keyClick(&dialog, Qt::Key_Return);  // "設定(&S)"
    if (c.message) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.path;
      EXPECT_EQ(messages_.messages[0].title, "エラー");
      EXPECT_TRUE(dialog.isVisible()) << c.path;
      EXPECT_EQ(Bytes(*project_), Bytes(*before)) << c.path;
    } else {
      EXPECT_TRUE(messages_.messages.empty()) << c.path;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.path;
      ASSERT_TRUE(StorePageBackground({picture, c.path, c.colour}, *before, 0, drives(), messages_));
      EXPECT_EQ(Bytes(*project_), Bytes(*before)) << c.path;
    }
  }
}

TEST_F(ItemDialogsTest, LabelPictureChecksKeepTheDialogOpenAndStoreNothing) {
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"INPUT\\A.JPG",
       "ラベル用背景画像（JPEG/BMP）はフルパス（例：C:\\INPUT\\A.JPG）で指定してください.\n（C: はホームフォルダ, Z: "
       "は / を指します. / や ~/ で始まるパスもそのまま使えます.）"},
      {"C:\\none.bmp", "背景画像が存在しません.\nファイル名：C:\\none.bmp"},
  };
  for (const Case& c : cases) {
    messages_.messages.clear();
    const std::string before = Bytes(*project_);
    DialogRequest<LabelDialogValues> request = LabelRequest();
    LabelDialog dialog(nullptr, request, tree_.host());
    dialog.show();
    auto* path = Find<QLineEdit>(&dialog, "picturePathEdit");
    EXPECT_FALSE(path->isEnabled());
    Click(&dialog, "pictureCheck");
    EXPECT_TRUE(path->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&dialog, "browseButton")->isEnabled());
    path->setText(c.path);
    Type(&dialog, "nameEdit", "typed");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Find<QLineEdit>(&dialog, "nameEdit")->text(), "typed");  // the typed values stay
    EXPECT_EQ(Bytes(*project_), before);
  }
}

TEST_F(ItemDialogsTest, LabelSetStoresWhatTheCoreStoresWithTheTypedValues) {
  const std::unique_ptr<Project> expected = std::make_unique<Project>(*project_);
  DialogRequest<LabelDialogValues> request = LabelRequest();
  LabelDialog dialog(nullptr, request, tree_.host());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "ラベル1編集");
  EXPECT_EQ(Find<QLineEdit>(&dialog, "widthEdit")->text(), "300");
  EXPECT_EQ(Find<QComboBox>(&dialog, "fontList")->count(), project_->fontCount);
  EXPECT_EQ(Find<QComboBox>(&dialog, "fontSizeList")->currentText(), "28");

  Type(&dialog, "nameEdit", QString::fromUtf8("ﾗﾍﾞﾙ\U0001F600名"));  // no CP932 for the emoji
  Type(&dialog, "xEdit", "12abc");
  Type(&dialog, "widthEdit", "5");
  Type(&dialog, "leftMarginEdit", "500");
  Type(&dialog, "textColourRed", "300");
  Type(&dialog, "backColourBlue", "");
  Choose(&dialog, "fontList", 2);
  Choose(&dialog, "fontSizeList", 5);
  Choose(&dialog, "transparencyList", 7);
  Click(&dialog, "italicCheck");
  Click(&dialog, "decoration5");
  Choose(&dialog, "emphasisWidthList", 3);
  Click(&dialog, "pictureCheck");
  Type(&dialog, "picturePathEdit", kPicture);
  // The emoji cannot be kept: the dialog says so and stays open, storing
  // nothing.
  const std::string untouched = Bytes(*project_);
  QString refusal;
  test::WhenModalOpens([&](QWidget* box) {
    refusal = qobject_cast<QMessageBox*>(box)->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(refusal,
            QString::fromUtf8("次の文字はプロジェクトに保存できません（Shift-JIS にない文字です）.\n文字：\U0001F600\n"
                              "別の文字に置き換えてください."));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Bytes(*project_), untouched);
  Type(&dialog, "nameEdit", QString::fromUtf8("ﾗﾍﾞﾙ?名"));
  QTest::mouseClick(Find<QPushButton>(&dialog, "id1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(messages_.messages.empty());

  LabelDialogValues v = LabelValuesOf(*expected, 0, 0);
  v.text = test::Cp932("ﾗﾍﾞﾙ?名");
  v.x = "12abc";
  v.width = "5";
  v.appearance.leftMargin = "500";
  v.appearance.textColour.red = "300";
  v.appearance.backColour.blue = "";
  v.appearance.fontEntry = 2;
  v.appearance.fontSizeEntry = 5;
  v.appearance.transparencyEntry = 7;
  v.appearance.style[1] = !v.appearance.style[1];
  v.appearance.decorationKind = kDecorationEmphasis3D;
  v.appearance.emphasisWidthEntry = 3;
  v.usePicture = true;
  v.picturePath = kPicture;
  EXPECT_EQ(request.values, v);  // the request keeps what was stored
  ASSERT_TRUE(StoreLabel(v, *expected, 0, 0, drives(), messages_));
  EXPECT_EQ(Bytes(*project_), Bytes(*expected));
}

TEST_F(ItemDialogsTest, DecorationListsAreEnabledOnlyWithTheirRadio) {
  DialogRequest<LabelDialogValues> label = LabelRequest();
  DialogRequest<MenuButtonDialogValues> menu = MenuRequest(0);
  DialogRequest<LinkButtonDialogValues> link = LinkRequest(0);
  LabelDialog labelDialog(nullptr, label, tree_.host());
  MenuButtonDialog menuDialog(nullptr, menu);
  LinkButtonDialog linkDialog(nullptr, link);
  for (QDialog* dialog : std::initializer_list<QDialog*>{&labelDialog, &menuDialog, &linkDialog}) {
    dialog->show();
    auto* emphasis = Find<QComboBox>(dialog, "emphasisWidthList");
    auto* frameKind = Find<QComboBox>(dialog, "frameKindList");
    for (int kind = kDecorationKindCount - 1; kind >= 0; --kind) {
      Click(dialog, ("decoration" + std::to_string(kind)).c_str());
      EXPECT_EQ(emphasis->isEnabled(), kind == kDecorationEmphasis3D) << kind;
      EXPECT_EQ(frameKind->isEnabled(), kind == kDecorationThickFrame) << kind;
    }
  }
}

TEST_F(ItemDialogsTest, MenuButtonItemsLabelFollowsHorizontalAndSetStoresWhatTheCoreStores) {
  page().menuButtons.forcedSelect = 7;
  const std::unique_ptr<Project> expected = std::make_unique<Project>(*project_);
  DialogRequest<MenuButtonDialogValues> request = MenuRequest(1);
  MenuButtonDialog dialog(nullptr, request);
  dialog.show();
  auto* itemsLabel = Find<QLabel>(&dialog, "itemsPerLineLabel");
  EXPECT_EQ(itemsLabel->text(), "縦方向項目数：");
  Click(&dialog, "horizontalCheck");
  EXPECT_EQ(itemsLabel->text(), "横方向項目数：");
  Click(&dialog, "horizontalCheck");
  EXPECT_EQ(itemsLabel->text(), "縦方向項目数：");
  Click(&dialog, "horizontalCheck");
  EXPECT_EQ(Find<QComboBox>(&dialog, "forcedSelectList")->currentText(), "7");
  EXPECT_TRUE(dialog.findChild<QWidget*>("id1")->property("default").toBool());

  Type(&dialog, "nameEdit", "２番");
  Type(&dialog, "widthEdit", "500");
  Type(&dialog, "gapYEdit", "-3");
  Choose(&dialog, "itemsPerLineList", 1);
  Choose(&dialog, "individualSizeList", 10);
  Choose(&dialog, "forcedSelectList", 2);  // "先頭のリンクボタン"
  Choose(&dialog, "highlightList", 1);     // "文字のみ"
  Type(&dialog, "selectColourGreen", "256");
  Choose(&dialog, "activateTransparencyList", 4);
  Click(&dialog, "decoration6");
  Choose(&dialog, "frameKindList", 9);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  MenuButtonDialogValues v = MenuButtonValuesOf(*expected, 0, 1);
  v.name = test::Cp932("２番");
  v.horizontal = true;
  v.width = "500";
  v.gapY = "-3";
  v.itemsPerLineEntry = 1;
  v.individualSizeEntry = 10;
  v.forcedSelectEntry = 2;
  v.highlight.highlightEntry = 1;
  v.highlight.selectColour.green = "256";
  v.highlight.activateTransparencyEntry = 4;
  v.appearance.decorationKind = kDecorationThickFrame;
  v.appearance.frameKindEntry = 9;
  StoreMenuButtons(v, *expected, 0, 1);
  EXPECT_EQ(Bytes(*project_), Bytes(*expected));
  EXPECT_EQ(page().menuButtons.forcedSelect, 257);
}

TEST_F(ItemDialogsTest, LinkButtonSetStoresWhatTheCoreStores) {
  const std::unique_ptr<Project> expected = std::make_unique<Project>(*project_);
  DialogRequest<LinkButtonDialogValues> request = LinkRequest(1);
  LinkButtonDialog dialog(nullptr, request);
  dialog.show();
  EXPECT_EQ(dialog.findChild<QWidget*>("itemsPerLineList"), nullptr);
  EXPECT_EQ(dialog.findChild<QWidget*>("forcedSelectList"), nullptr);
  Type(&dialog, "nameEdit", "次");
  Type(&dialog, "xEdit", "40");
  Type(&dialog, "gapXEdit", "9");
  Type(&dialog, "leftMarginEdit", "999");
  Choose(&dialog, "individualSizeList", 0);
  Click(&dialog, "boldCheck");
  Type(&dialog, "activateColourRed", "7x");
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  LinkButtonDialogValues v = LinkButtonValuesOf(*expected, 0, 1);
  v.name = test::Cp932("次");
  v.x = "40";
  v.gapX = "9";
  v.appearance.leftMargin = "999";
  v.individualSizeEntry = 0;
  v.appearance.style[0] = !v.appearance.style[0];
  v.highlight.activateColour.red = "7x";
  StoreLinkButtons(v, *expected, 0, 1);
  EXPECT_EQ(Bytes(*project_), Bytes(*expected));
}

TEST_F(ItemDialogsTest, SeveralButtonsOffersOneToTheMaximumAndHandsBackTheCount) {
  DialogRequest<SeveralButtonsDialogValues> request{
      DialogKind::SeveralMenuButtons, kDeleteSeveralTitle, 0, 0, {false, 4, 0}, {}};
  int submitted = 0;
  request.submit = [&](SeveralButtonsDialogValues& v) {
    submitted = v.Count();
    return true;
  };
  SeveralButtonsDialog dialog(nullptr, request);
  dialog.show();
  auto* count = Find<QComboBox>(&dialog, "countList");
  ASSERT_EQ(count->count(), 4);
  EXPECT_EQ(count->itemText(0), " 1");
  EXPECT_EQ(count->itemText(3), " 4");
  EXPECT_EQ(count->currentIndex(), 0);
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("削除するボタン数：")) << labels.join(",").toStdString();
  EXPECT_EQ(Find<QPushButton>(&dialog, "id1")->text(), "実行(&G)");
  count->setCurrentIndex(2);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(submitted, 3);
  EXPECT_EQ(request.values.Count(), 3);
}

// "参照..." opens the program's file chooser at the field and puts the chosen
// file there; nothing is stored before "設定(&S)".
TEST_F(ItemDialogsTest, BrowseOpensTheFileChooserAtTheFieldAndFillsIt) {
  DialogRequest<PageBackgroundDialogValues> background = BackgroundRequest();
  background.values.usePicture = true;
  DialogRequest<LabelDialogValues> label = LabelRequest();
  label.values.usePicture = true;
  DialogRequest<FlowInDialogValues> flowIn{DialogKind::LabelFlowIn, kFlowInTitle, 0, 0, {"", false, false}, {}};
  struct Case {
    std::function<std::unique_ptr<QDialog>()> open;
    const char* field;
    const char* title;
    QStringList files;
    int choose;
    const char* result;
  } cases[] = {
      {[&] { return std::make_unique<PageBackgroundDialog>(nullptr, background, tree_.host()); },
       "picturePathEdit",
       "ページ背景画像選択",
       {"a.jpg", "b.BMP", "C.Jpg"},
       1,
       kPicture},
      {[&] { return std::make_unique<LabelDialog>(nullptr, label, tree_.host()); },
       "picturePathEdit",
       "ラベル背景画像選択",
       {"a.jpg", "b.BMP", "C.Jpg"},
       2,
       "C:\\pics\\C.Jpg"},
      {[&] { return std::make_unique<FlowInDialog>(nullptr, flowIn, tree_.host()); },
       "fileNameEdit",
       "テキストファイル選択",
       {"notes.txt"},
       0,
       "C:\\pics\\notes.txt"},
  };
  const std::string before = Bytes(*project_);
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> dialog = c.open();
    dialog->show();
    Type(dialog.get(), c.field, "C:\\pics\\x");
    QString title;
    QStringList files;
    test::WhenModalOpens([&](QWidget* chooser) {
      title = chooser->windowTitle();
      auto* list = Find<QListWidget>(chooser, "id104");
      for (int i = 0; i < list->count(); ++i) files << list->item(i)->text();
      list->setCurrentRow(c.choose);
      QTest::mouseClick(Find<QPushButton>(chooser, "id1"), Qt::LeftButton);
    });
    Click(dialog.get(), "browseButton");
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(files, c.files) << c.title;
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), c.field)->text(), c.result);
  }
  EXPECT_EQ(Bytes(*project_), before);
}

// The flow-in dialogs as the operations open them through QtDialogHost: a
// file that cannot be opened keeps the dialog open, a good one is poured in.
TEST_F(ItemDialogsTest, FlowInKeepsTheDialogOpenUntilTheFileOpens) {
  test::WriteFile(tree_.Host("home/pics/names.txt"), "A\nB\nC\n");
  page().menuButtons.horizontal = 1;
  page().menuButtons.itemsPerLine = 2;
  QtDialogHost host(nullptr, tree_.host(), messages_);
  EditContext context{*project_, 0, messages_, host, drives()};
  bool horizontalShown = false;
  test::WhenModalOpens([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "テキストの流し込み");
    horizontalShown = Find<QRadioButton>(dialog, "horizontalRadio")->isChecked();
    Click(dialog, "verticalRadio");
    Type(dialog, "fileNameEdit", "C:\\pics\\missing.txt");
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    Type(dialog, "fileNameEdit", "C:\\pics\\names.txt");
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  EXPECT_TRUE(RunItemOperation(EditCommand::FlowInMenuButtons, 0, context).keep);
  EXPECT_TRUE(horizontalShown);
  EXPECT_EQ(Texts(), std::vector<std::string>{"ファイルが開けません.\nファイル名：C:\\pics\\missing.txt"});
  EXPECT_EQ(FieldText(project_->lastButtonTextFile), "C:\\pics\\names.txt");
  // "縦方向" over a row-wise grid of two per row: column by column.
  std::string names;
  for (int button = 0; button < 3; ++button) names += test::SlotText(*project_, MenuButtonSlot(*project_, 0, button));
  EXPECT_EQ(names, "ACB");

  test::WhenModalOpens([&](QWidget* dialog) {
    EXPECT_EQ(dialog->findChild<QRadioButton*>("verticalRadio"), nullptr);  // the label form has no direction
    EXPECT_EQ(Find<QLineEdit>(dialog, "fileNameEdit")->text(), "");
    Type(dialog, "fileNameEdit", "C:\\pics\\names.txt");
    QTest::mouseClick(Find<QPushButton>(dialog, "id1"), Qt::LeftButton);
  });
  EXPECT_TRUE(RunItemOperation(EditCommand::FlowInOneLabel, 0, context).keep);
  EXPECT_EQ(test::SlotText(*project_, FirstSlotOf(*project_, 0)), "A//B//C//");
}

// Every dialog opened by its operation through QtDialogHost: its title, and
// "ｷｬﾝｾﾙ(&C)" (Esc) storing nothing.
TEST_F(ItemDialogsTest, EveryDialogCancelledThroughTheHostStoresNothing) {
  page().menuButtonCount = 30;
  page().linkButtonCount = 4;
  struct Case {
    EditCommand command;
    int item;
    const char* objectName;
    const char* title;
  } cases[] = {
      {EditCommand::PageBackground, -1, "pageBackgroundDialog", "ページ背景設定"},
      {EditCommand::EditLabel, 0, "labelDialog", "ラベル1編集"},
      {EditCommand::EditMenuButton, 2, "menuButtonDialog", "メニューボタン3編集"},
      {EditCommand::EditLinkButton, 3, "linkButtonDialog", "リンクボタン4編集"},
      {EditCommand::AddSeveralMenuButtons, 0, "severalButtonsDialog", "メニューボタンの追加（複数個，ボタン1の次～）"},
      {EditCommand::FlowInMenuButtons, 0, "flowInDialog", "テキストの流し込み"},
      {EditCommand::FlowInLabelGroup, 0, "flowInDialog", "テキストの流し込み（対象：画像なしラベル）"},
      {EditCommand::MenuButtonCommands, 0, "commandDialog", "コマンド設定（メニューボタン）"},
      {EditCommand::LinkButtonCommands, 0, "commandDialog", "コマンド設定（リンクボタン）"},
  };
  QtDialogHost host(nullptr, tree_.host(), messages_);
  EditContext context{*project_, 0, messages_, host, drives()};
  const std::string before = Bytes(*project_);
  for (const Case& c : cases) {
    QString name, title;
    int countEntries = -1;
    test::WhenModalOpens([&](QWidget* dialog) {
      name = dialog->objectName();
      title = dialog->windowTitle();
      if (auto* count = dialog->findChild<QComboBox*>("countList")) countEntries = count->count();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunItemOperation(c.command, c.item, context).keep) << c.title;
    EXPECT_EQ(name, c.objectName);
    EXPECT_EQ(title, c.title);
    if (c.command == EditCommand::AddSeveralMenuButtons) {
      EXPECT_EQ(countEntries, 2);  // 30 + 4 of 36
    }
    EXPECT_EQ(Bytes(*project_), before) << c.title;
  }
  EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace brambling
