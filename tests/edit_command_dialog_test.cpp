/*
 * Drives the values behind the command dialog and checks what each row shows and what each
 * button's record becomes. SetCommands fills a page's buttons, a CommandDialogModel is built on
 * that project for one clicked button, and Row and records are read after scrolling, incrementing,
 * copying or changing a field. Cases that refill the project build a new model afterwards. One
 * test runs the command through the editor with a scripted dialog instead, and there the accepted
 * values reach the project's slots and get an undo label.
 */
#include <gtest/gtest.h>

#include "edit/command_dialog_values.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::EditorBench;
using test::RecordingSink;

// Each slot is reset to a default SlotCommand before the two values are set, so nothing from an
// earlier call on the same project carries over, such as the parameter2 of 97 used further down.
void SetCommands(Project& p, int page, int count, int category, int parameter1) {
  p.pages[page].menuButtonCount = count;
  for (int i = 0; i < count; ++i) {
    SlotCommand& c = p.slotCommand[MenuButtonSlot(p, page, i)];
    c = SlotCommand{};
    c.category = static_cast<uint8_t>(category);
    c.parameter1 = static_cast<uint8_t>(parameter1);
  }
}

// Rows open on a multiple of ten: clicked button 16 gives top 10, so row 6 is button 10 + 6,
// numbered from one as 17.
TEST(EditCommandDialog, TheTopRowFollowsTheClickedButtonAndMarksIt) {
  auto p = test::ProjectWithPages({{}});
  SetCommands(*p, 0, 25, 0, 0);
  CommandDialogModel model(*p, CommandDialogKind::MenuButtons, 0, 16);
  EXPECT_EQ(model.top(), 10);
  EXPECT_EQ(model.Row(0).number, "  11");
  EXPECT_EQ(model.Row(6).number, "◆17");
  EXPECT_EQ(model.Row(9).number, "  20");
  EXPECT_EQ(model.Row(0).categories.size(), 17u);
}

TEST(EditCommandDialog, DownMovesFiveRowsOnlyWhileAButtonLiesBeyond) {
  RecordingSink sink;
  // A step down from top 20 leads to button 25, which exists with 26 buttons but not with 25, so
  // the two counts sit on either side of the limit.
  for (int count : {25, 26}) {
    auto p = test::ProjectWithPages({{}});
    SetCommands(*p, 0, count, 0, 0);
    CommandDialogModel model(*p, CommandDialogKind::MenuButtons, 0, 20);
    ASSERT_EQ(model.top(), 20);
    // The result is true even when the top stays at 20, so it does not tell whether the rows
    // moved.
    EXPECT_TRUE(model.ScrollDown(sink));
    EXPECT_EQ(model.top(), count == 25 ? 20 : 25) << count;
    if (count == 26) {
      EXPECT_TRUE(model.Row(0).inUse);
      // Button 25 is the last, so row 0 alone is in use; the rows after it still get numbers, row
      // 9 showing 25 + 9 + 1 = 35.
      EXPECT_FALSE(model.Row(1).inUse);
      EXPECT_EQ(model.Row(1).code, "－");
      EXPECT_EQ(model.Row(9).number, "  35");
    }
    EXPECT_TRUE(model.ScrollUp(sink));
    EXPECT_EQ(model.top(), count == 25 ? 15 : 20);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(EditCommandDialog, TheLinkVariantShowsFourRowsTheUnusedOnesDisabled) {
  auto p = test::ProjectWithPages({{}});
  p->pages[0].linkButtonCount = 3;
  CommandDialogModel model(*p, CommandDialogKind::LinkButtons, 0, 1);
  ASSERT_EQ(model.RowCount(), 4);
  EXPECT_EQ(model.Title(), std::string("コマンド設定（リンクボタン）"));
  EXPECT_EQ(model.Row(1).number, "◆02");
  EXPECT_EQ(model.Row(3).number, "  04");
  EXPECT_FALSE(model.Row(3).inUse);
  EXPECT_FALSE(model.Row(3).parameter1.enabled);
  EXPECT_EQ(model.Row(3).categories, (std::vector<std::string>{"－"}));
  EXPECT_EQ(model.Row(0).code, "20 04 00 00 00 00 ?? ??");
}

TEST(EditCommandDialog, IncrementAdvancesOneParameterUpToItsCap) {
  // Each following record gets the previous parameter plus one until the category's cap holds it:
  // 96 becomes 97, 98, 98, 98 in category 0.
  struct Case {
    int category, parameter1, count;
    std::vector<int> expected;  // parameter 1 of records 1..
  } cases[] = {
      {12, 30, 4, {31, 31, 31}}, {0, 96, 5, {97, 98, 98, 98}}, {11, 5, 4, {6, 7, 7}},
      {13, 0, 3, {1, 2}},        {7, 97, 3, {98, 98}},
  };
  for (const Case& c : cases) {
    auto p = test::ProjectWithPages({{}});
    // The later records start in category 14, so the category check in the loop proves that
    // Increment also hands on the first record's category.
    SetCommands(*p, 0, c.count, 14, 0);
    SlotCommand& first = p->slotCommand[MenuButtonSlot(*p, 0, 0)];
    first.category = static_cast<uint8_t>(c.category);
    first.parameter1 = static_cast<uint8_t>(c.parameter1);
    CommandDialogModel model(*p, CommandDialogKind::MenuButtons, 0, 0);
    model.Increment();
    std::vector<int> got;
    for (int i = 1; i < c.count; ++i) {
      got.push_back(model.records()[i].parameter1);
      EXPECT_EQ(model.records()[i].category, c.category);
    }
    EXPECT_EQ(got, c.expected) << c.category;
  }
  // Chapters advance parameter 2; another category changes nothing.
  auto p = test::ProjectWithPages({{}});
  SetCommands(*p, 0, 3, 2, 4);
  p->slotCommand[MenuButtonSlot(*p, 0, 0)].parameter2 = 97;
  CommandDialogModel chapters(*p, CommandDialogKind::MenuButtons, 0, 0);
  chapters.Increment();
  EXPECT_EQ(chapters.records()[1].parameter2, 98);
  EXPECT_EQ(chapters.records()[2].parameter2, 98);
  SetCommands(*p, 0, 3, 10, 1);
  // With category 10 in the first record nothing is handed on, so record 1 keeps its 15.
  p->slotCommand[MenuButtonSlot(*p, 0, 1)].category = 15;
  CommandDialogModel pages(*p, CommandDialogKind::MenuButtons, 0, 0);
  pages.Increment();
  EXPECT_EQ(pages.records()[1].category, 15);
}

TEST(EditCommandDialog, ARefusedCodeNamesItsRowAndKeepsTheDialogOpen) {
  EditorBench b({{}});
  SetCommands(*b.project, 0, 3, 16, 0);
  bool closedOnBadCode = true;
  // The script plays the user: three bytes are refused, then eight are accepted. closedOnBadCode
  // starts as true, so the test also fails if the dialog never opens.
  b.dialogs.Script<CommandDialogModel>([&](DialogRequest<CommandDialogModel>& r) {
    EXPECT_TRUE(r.values.Row(1).codeEditable);
    r.values.TypeCode(1, "12 34 56");
    closedOnBadCode = r.submit(r.values);
    r.values.TypeCode(1, "30 02 00 00 00 07 00 00");
    return r.submit(r.values);
  });
  b.editor.Painted();
  b.editor.Run(EditCommand::MenuButtonCommands, 0);
  EXPECT_FALSE(closedOnBadCode);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"コマンドコード（No.=2）が正しくありません."}));
  // The sixth byte typed was 07, which shows that the second code was stored and the refused one
  // left no trace.
  EXPECT_EQ(b.project->slotCommand[MenuButtonSlot(*b.project, 0, 1)].command[5], 7);
  EXPECT_EQ(b.document.UndoLabel(), "コマンド設定");
  EXPECT_EQ(b.editor.repaintLevel(), RepaintLevel::Nothing);
}

TEST(EditCommandDialog, ACategoryChangeResetsTheParametersAndPreselectsThePagesTitleSet) {
  auto p = test::ProjectWithPages({{TitleSet, 3, KindRoot}});
  SetCommands(*p, 0, 3, 0, 5);
  CommandDialogModel model(*p, CommandDialogKind::MenuButtons, 0, 0);
  // The old parameter 5 is replaced by the page's own title set, 3 counted from zero, which the
  // list shows as 04.
  model.ChangeCategory(1, 7);
  EXPECT_EQ(model.records()[1].parameter1, 3);
  EXPECT_EQ(model.Row(1).parameter1Selected, 3);
  EXPECT_EQ(model.Row(1).parameter1.entries[3], " VTS:04");
  model.ChangeCategory(2, 10);
  EXPECT_FALSE(model.Row(2).parameter2.enabled);
  // In category 10 the second parameter opens once the first is 2; choosing another first
  // parameter then drops the stored 4 back to 0.
  model.ChangeParameter1(2, 2);
  EXPECT_TRUE(model.Row(2).parameter2.enabled);
  model.ChangeParameter2(2, 4);
  model.ChangeParameter1(2, 3);
  EXPECT_EQ(model.records()[2].parameter2, 0);

  // "複製": everything but the command bytes; a typed code stays its own.
  SetCommands(*p, 0, 3, 16, 0);
  // The first record's byte stays 0, so a copied command would read 00 here instead of 51.
  p->slotCommand[MenuButtonSlot(*p, 0, 2)].command[0] = 0x51;
  CommandDialogModel copy(*p, CommandDialogKind::MenuButtons, 0, 0);
  copy.Copy();
  EXPECT_EQ(copy.Row(2).code, "51 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace brambling
