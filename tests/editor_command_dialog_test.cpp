// The command dialogs as a user drives them: the rows moving by five with
// "↑" / "↓", the code box editable only for category 16, a refused code
// stopping the scroll and "設定(&S)", "ｲﾝｸﾘﾒﾝﾄ" and "複製", the page's title
// set preselected, and what "設定(&S)" stores (the same bytes as the
// model driven headless with the same steps).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "edit/command_dialog_values.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"
#include "support/recorders.h"
#include "support/widget_fixtures.h"
#include "ui/editor/command_dialog.h"

namespace brambling {
namespace {

using test::Bytes;
using test::Find;
using test::RecordingSink;

// Gives page 0 the stated number of buttons of one kind, all with the same command. Each slot is
// reset first, so no code bytes or other parameters remain from earlier contents.
void SetCommands(Project& p, CommandDialogKind kind, int count, int category, int parameter1) {
  MenuPage& page = p.pages[0];
  const bool menu = kind == CommandDialogKind::MenuButtons;
  (menu ? page.menuButtonCount : page.linkButtonCount) = count;
  for (int i = 0; i < count; ++i) {
    SlotCommand& c = p.slotCommand[menu ? MenuButtonSlot(p, 0, i) : LinkButtonSlot(p, 0, i)];
    c = SlotCommand{};
    c.category = static_cast<uint8_t>(category);
    c.parameter1 = static_cast<uint8_t>(parameter1);
  }
}

class CommandDialogTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is constructed, so it is created here,
  // ahead of any dialog in a test.
  CommandDialogTest() : project_(test::ProjectWithPages({{}})) { test::TestApplication(); }

  // As the button-command operation opens it.
  DialogRequest<CommandDialogModel> Request(CommandDialogKind kind, int button) {
    CommandDialogModel model(*project_, kind, 0, button);
    // The title is read before the model is moved into the request, as the moved-from model could
    // no longer be relied on for it.
    const std::string title = model.Title();
    DialogRequest<CommandDialogModel> r{DialogKind::MenuButtonCommands, title, 0, button, std::move(model), {}};
    // Set checks the rows first and reports a refusal to messages_. Returning false keeps the
    // dialog open, and since StoreInto comes after the check, a refused code leaves the project
    // untouched. The lambda holds the fixture's pointer, so the request must not outlive the test.
    r.submit = [this](CommandDialogModel& m) {
      if (!m.Set(messages_)) return false;
      m.StoreInto(*project_);
      return true;
    };
    return r;
  }
  // An id may belong to a label or to a line edit; the label is tried first and the line edit is
  // required otherwise.
  QString Text(QWidget* dialog, int id) {
    const std::string name = "id" + std::to_string(id);
    if (auto* label = dialog->findChild<QLabel*>(name.c_str())) return label->text();
    return Find<QLineEdit>(dialog, name.c_str())->text();
  }
  QComboBox* List(QWidget* dialog, int id) { return Find<QComboBox>(dialog, ("id" + std::to_string(id)).c_str()); }
  QLineEdit* Code(QWidget* dialog, int row) {
    return Find<QLineEdit>(dialog, ("id" + std::to_string(kCommandRowIds[row].code)).c_str());
  }
  void Press(QWidget* dialog, int id) {
    QTest::mouseClick(Find<QPushButton>(dialog, ("id" + std::to_string(id)).c_str()), Qt::LeftButton);
  }

  std::unique_ptr<Project> project_;
  RecordingSink messages_;
};

// With 25 buttons and ten rows, opening on button index 16 shows rows 11 to 20, so the marked
// button 17 sits in the seventh row, id 1006.
TEST_F(CommandDialogTest, ArrowsMoveTheRowsByFiveWhileAButtonLiesBeyond) {
  SetCommands(*project_, CommandDialogKind::MenuButtons, 25, 0, 0);
  DialogRequest<CommandDialogModel> request = Request(CommandDialogKind::MenuButtons, 16);
  CommandDialog dialog(nullptr, request, messages_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "コマンド設定（メニューボタン）");
  EXPECT_EQ(Text(&dialog, 1006), "◆17");
  struct Step {
    int button;  // 0: as opened
    // Going down from 11 gives 16, then 21. Another step would start at 26, past the last of 25
    // buttons, so the rows stay. Going up stops at 01 in the same way.
    const char* firstRow;
    // From row 21 on, only buttons 21 to 25 exist, which leaves five rows in use.
    int rowsInUse;
  } steps[] = {
      {0, "  11", 10},   {106, "  16", 10}, {106, "  21", 5},  {106, "  21", 5},  {105, "  16", 10},
      {105, "  11", 10}, {105, "  06", 10}, {105, "  01", 10}, {105, "  01", 10},
  };
  for (const Step& s : steps) {
    if (s.button) Press(&dialog, s.button);
    EXPECT_EQ(Text(&dialog, 1000), s.firstRow) << s.button;
    for (int r = 0; r < 10; ++r) {
      const bool inUse = r < s.rowsInUse;
      EXPECT_EQ(List(&dialog, kCommandRowIds[r].category)->isEnabled(), inUse) << s.firstRow << " row " << r;
      EXPECT_EQ(Code(&dialog, r)->isEnabled(), inUse);
      // Rows past the last button are disabled and show a dash, so no values from the rows shown
      // before remain visible.
      if (!inUse) {
        EXPECT_EQ(List(&dialog, kCommandRowIds[r].parameter1)->currentText(), "－");
        EXPECT_EQ(Code(&dialog, r)->text(), "－");
      }
    }
  }
  EXPECT_EQ(Text(&dialog, 1009), "  10");
  // The same row as at the start, now without the mark, because it shows button 7 and not the one
  // the dialog was opened for.
  EXPECT_EQ(Text(&dialog, 1006), "  07");
  EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CommandDialogTest, OnlyCategory16TypesACodeAndARefusedCodeStopsScrollAndSet) {
  SetCommands(*project_, CommandDialogKind::MenuButtons, 12, 0, 0);
  // Copied before the dialog exists, so the headless run at the end starts from the same bytes.
  const std::unique_ptr<Project> expected = std::make_unique<Project>(*project_);
  DialogRequest<CommandDialogModel> request = Request(CommandDialogKind::MenuButtons, 0);
  CommandDialog dialog(nullptr, request, messages_);
  dialog.show();
  EXPECT_TRUE(Code(&dialog, 0)->isReadOnly());
  List(&dialog, kCommandRowIds[0].category)->setCurrentIndex(HexCommand);
  EXPECT_FALSE(Code(&dialog, 0)->isReadOnly());
  EXPECT_FALSE(List(&dialog, kCommandRowIds[0].parameter1)->isEnabled());
  List(&dialog, kCommandRowIds[0].category)->setCurrentIndex(PlayTitle);
  EXPECT_TRUE(Code(&dialog, 0)->isReadOnly());

  // Row 3 is left with three bytes where the accepted code further down has eight. With 12 buttons
  // the down arrow would otherwise have room to scroll, so it is the refusal that holds the rows
  // in place.
  List(&dialog, kCommandRowIds[3].category)->setCurrentIndex(HexCommand);
  QLineEdit* code = Code(&dialog, 3);
  code->selectAll();
  QTest::keyClicks(code, "01 02 03");
  const std::string before = Bytes(*project_);
  Press(&dialog, 106);  // "↓"
  QTest::keyClick(&dialog, Qt::Key_Return);
  const std::string refused = "コマンドコード（No.=4）が正しくありません.";
  // One message from the arrow and one from Return. Both name button 4, as row index 3 is counted
  // from one.
  EXPECT_EQ(messages_.messages.size(), 2u);
  for (const test::RecordedMessage& m : messages_.messages) {
    EXPECT_EQ(m.title, "エラー");
    EXPECT_EQ(m.text, refused);
  }
  EXPECT_EQ(Text(&dialog, 1000), "◆01");  // did not move
  EXPECT_EQ(code->text(), "01 02 03");    // the row keeps its text
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Bytes(*project_), before);

  code->selectAll();
  QTest::keyClicks(code, "30 02 00 00 00 01 00 00");
  // Another row is changed before setting, to show that the dialog carries on normally after the
  // refusals.
  List(&dialog, kCommandRowIds[5].parameter1)->setCurrentIndex(7);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(messages_.messages.size(), 2u);

  CommandDialogModel model(*expected, CommandDialogKind::MenuButtons, 0, 0);
  // Row 0 went to the code category and back in the dialog, so the model repeats that detour as
  // well; the comparison covers whatever it leaves in the row.
  model.ChangeCategory(0, HexCommand);
  model.ChangeCategory(0, PlayTitle);
  model.ChangeCategory(3, HexCommand);
  model.TypeCode(3, "30 02 00 00 00 01 00 00");
  model.ChangeParameter1(5, 7);
  ASSERT_TRUE(model.Set(messages_));
  model.StoreInto(*expected);
  EXPECT_EQ(Bytes(*project_), Bytes(*expected));
  // The sixth of the typed bytes is 01, which shows that the text was parsed into the stored code
  // in order.
  EXPECT_EQ(project_->slotCommand[MenuButtonSlot(*project_, 0, 3)].command[5], 0x01);
}

TEST_F(CommandDialogTest, IncrementAndCopyFillEveryRowFromTheFirstInBothVariants) {
  struct Case {
    CommandDialogKind kind;
    int count;
    // The same ids mean different buttons in the two variants: 105 and 106 are the arrows in the
    // menu button dialog, but increment and copy in the link button dialog.
    int increment, copy;
  } cases[] = {
      {CommandDialogKind::MenuButtons, 4, 107, 108},
      {CommandDialogKind::LinkButtons, 3, 105, 106},
  };
  for (const Case& c : cases) {
    project_ = test::ProjectWithPages({{}});
    SetCommands(*project_, c.kind, c.count, ButtonDisabled, 0);
    // The first button starts at parameter 30 while the others are disabled. Counting up would
    // give 31, 32 and 33, so the limit of 31 is reached at once and every later row must show 31.
    project_->slotCommand[c.kind == CommandDialogKind::MenuButtons ? MenuButtonSlot(*project_, 0, 0)
                                                                   : LinkButtonSlot(*project_, 0, 0)] =
        SlotCommand{{}, SelectSubtitle, 30, 0, 0};
    DialogRequest<CommandDialogModel> request = Request(c.kind, 0);
    CommandDialog dialog(nullptr, request, messages_);
    dialog.show();
    const int rows = c.kind == CommandDialogKind::MenuButtons ? 10 : 4;
    EXPECT_EQ(dialog.findChild<QLabel*>("id1004") != nullptr, rows == 10);
    EXPECT_EQ(dialog.findChild<QPushButton*>("id107") != nullptr, rows == 10);
    Press(&dialog, c.increment);
    for (int r = 1; r < c.count; ++r) {
      EXPECT_EQ(List(&dialog, kCommandRowIds[r].category)->currentIndex(), SelectSubtitle) << r;
      EXPECT_EQ(List(&dialog, kCommandRowIds[r].parameter1)->currentIndex(), 31) << r;  // never entry 32
    }
    // The first row is changed again before copying, so the copy must overwrite the values that
    // increment just filled in.
    List(&dialog, kCommandRowIds[0].category)->setCurrentIndex(PlayTitle);
    List(&dialog, kCommandRowIds[0].parameter1)->setCurrentIndex(5);
    Press(&dialog, c.copy);
    for (int r = 1; r < c.count; ++r) {
      EXPECT_EQ(List(&dialog, kCommandRowIds[r].category)->currentIndex(), PlayTitle) << r;
      EXPECT_EQ(List(&dialog, kCommandRowIds[r].parameter1)->currentIndex(), 5) << r;
      EXPECT_EQ(Code(&dialog, r)->text(), Code(&dialog, 0)->text());
    }
    if (c.kind == CommandDialogKind::LinkButtons) {
      // The fourth link row still shows its number with three buttons, but it cannot be edited.
      EXPECT_EQ(Text(&dialog, 1003), "  04");
      EXPECT_FALSE(List(&dialog, kCommandRowIds[3].category)->isEnabled());
    }
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Increment and copy had both filled the second row, but they change the dialog's model alone,
    // so cancelling leaves the project's slot as it was.
    EXPECT_EQ(project_
                  ->slotCommand[c.kind == CommandDialogKind::MenuButtons ? MenuButtonSlot(*project_, 0, 1)
                                                                         : LinkButtonSlot(*project_, 0, 1)]
                  .category,
              ButtonDisabled);  // cancelled: nothing stored
  }
}

TEST_F(CommandDialogTest, ANewCategoryPreselectsThePagesOwnTitleSet) {
  project_ = test::ProjectWithPages({{TitleSet, 3, KindRoot}});
  SetCommands(*project_, CommandDialogKind::MenuButtons, 2, PlayTitle, 9);
  DialogRequest<CommandDialogModel> request = Request(CommandDialogKind::MenuButtons, 1);
  CommandDialog dialog(nullptr, request, messages_);
  dialog.show();
  // Row 1 held parameter 9. The new category does not carry it over but takes 3, the title set the
  // page belongs to.
  List(&dialog, kCommandRowIds[1].category)->setCurrentIndex(AudioMenu);
  EXPECT_EQ(List(&dialog, kCommandRowIds[1].parameter1)->currentIndex(), 3);
  EXPECT_EQ(List(&dialog, kCommandRowIds[0].parameter1)->currentIndex(), 9);  // other rows untouched
}

}  // namespace
}  // namespace brambling
