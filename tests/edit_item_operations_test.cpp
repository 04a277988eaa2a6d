/*
 * Runs the editing commands for labels, menu buttons and link buttons through EditorBench and
 * checks the page, its slots, the messages and the undo state. Dialog answers are queued with Ok
 * or Script before Run, because the dialog is answered during that call; a dialog without a queued
 * answer counts as cancelled. Texts, paths and commands live in slots beside the page, so adding
 * or deleting an item has to move them together with its geometry. A picture label whose box
 * equals a button's box counts as attached to that button, which several tests build on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "edit/item_operations.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::Bytes;
using test::Cp932;
using test::EditorBench;
using test::SlotText;

// Sets the box and font size but leaves the colour word alone, so a picture flag set earlier
// survives a later call.
void Label(MenuPage& page, int i, int x, int y, int w = 100, int h = 30) {
  page.labelX[i] = x, page.labelY[i] = y, page.labelWidth[i] = w, page.labelHeight[i] = h;
  page.labelFontSize[i] = 16;
}

// Copies the button's box exactly, since equal boxes are what attaches a label. The button count
// and grid values have to be set before this call, or the copied box no longer matches.
void PictureLabelOn(MenuPage& page, int label, int button) {
  const ItemRect box = MenuButtonRect(page, button);
  Label(page, label, box.x, box.y, box.width, box.height);
  page.labelBackColour[label] |= static_cast<int32_t>(kPictureFlag);
}

// Button i's name and command category tell its slot.
void MarkButtons(EditorBench& b) {
  // Text and parameter1 both carry the button's index, so a slot that was moved or copied still
  // shows where it came from.
  for (int i = 0; i < b.page().menuButtonCount; ++i) {
    SetFieldText(b.project->slotText[b.Slot(kMenuSlotBase + i)], "m" + std::to_string(i));
    b.project->slotCommand[b.Slot(kMenuSlotBase + i)].parameter1 = static_cast<uint8_t>(i);
  }
}

TEST(EditItemOperations, AddingPastTheLimitsIsRefusedWithItsMessage) {
  EditorBench b({{}});
  b.page().labelCount = 16;
  b.editor.Run(EditCommand::InsertLabel, 15);
  // 32 + 4 reaches the shared limit of 36, so a menu button is refused for the sum and a link
  // button for its own limit of 4.
  b.page().menuButtonCount = 32, b.page().linkButtonCount = 4;
  b.editor.Run(EditCommand::AppendMenuButton, -1);
  b.editor.Run(EditCommand::AppendLinkButton, -1);
  // Without link buttons the menu buttons alone reach 36, which has a message of its own.
  b.page().menuButtonCount = 36, b.page().linkButtonCount = 0;
  b.editor.Run(EditCommand::InsertMenuButton, 0);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{
                           "ラベルは16個を越えて作成できません.",
                           "ボタンは36個を越えて作成できません（メニューボタン＋リンクボタンの合計≦36）.",
                           "リンクボタンは4個を越えて作成できません.",
                           "メニューボタンは36個を越えて作成できません.",
                       }));
  // The limits are checked before a dialog opens, so the user never fills in values that can't be
  // used.
  EXPECT_TRUE(b.dialogs.opened.empty());
  EXPECT_FALSE(b.document.CanUndo());
}

TEST(EditItemOperations, AddSeveralOffersWhatTheButtonSumLeaves) {
  // Of the 36 buttons allowed, 30 + 4 are taken, so the list offers 1 and 2. Entry 1 is the text
  // 2, which makes 32 menu buttons.
  EditorBench b({{}});
  b.page().menuButtonCount = 30, b.page().linkButtonCount = 4;
  int offered = 0;
  b.dialogs.Script<SeveralButtonsDialogValues>([&](DialogRequest<SeveralButtonsDialogValues>& r) {
    offered = r.values.maximum;
    EXPECT_EQ(r.values.Texts(), (std::vector<std::string>{" 1", " 2"}));
    r.values.chosenEntry = 1;
    return r.submit(r.values);
  });
  MarkButtons(b);
  b.editor.Run(EditCommand::AddSeveralMenuButtons, 3);
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(b.dialogs.opened.at(0).title, "メニューボタンの追加（複数個，ボタン4の次～）");
  EXPECT_EQ(b.page().menuButtonCount, 32);
  // Both new buttons copy the clicked button 3, and the former button 4 moves up by two with its
  // slot.
  EXPECT_EQ(SlotText(*b.project, b.Slot(kMenuSlotBase + 4)), "m3");
  EXPECT_EQ(SlotText(*b.project, b.Slot(kMenuSlotBase + 5)), "m3");
  EXPECT_EQ(SlotText(*b.project, b.Slot(kMenuSlotBase + 6)), "m4");
  EXPECT_EQ(b.document.UndoLabel(), "メニューボタン複数個追加");
}

TEST(EditItemOperations, AMenuButtonPastTheSlotTotalIsRefused) {
  EditorBench b({{}});
  while (b.project->pageCount < kMaxPages) InsertPage(*b.project, b.project->pageCount, TitleSet, 0, KindRoot);
  // A page takes 20 slots plus one for each menu button, so 128 * 28 = 3584 fills the store. The
  // 1024 in the message is what 128 * 20 = 2560 leaves for menu buttons.
  for (int p = 0; p < kMaxPages; ++p) b.project->pages[p].menuButtonCount = 8;  // 128 x 28 slots
  ASSERT_EQ(SlotsInUse(*b.project), kSlotCapacity);
  b.editor.Run(EditCommand::InsertMenuButton, 0);
  b.editor.Run(EditCommand::AddSeveralMenuButtons, 0);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>(2, "メニューボタンの総数が規定値（1024）を越えました.")));
  EXPECT_TRUE(b.dialogs.opened.empty());
}

TEST(EditItemOperations, AnInsertedLabelCopiesItsNeighbourBelowItAndCancelRestoresEveryByte) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  page.labelCount = 6;
  for (int i = 0; i < 6; ++i) {
    Label(page, i, 10 * i, 50 * i);
    SetFieldText(b.project->slotText[b.Slot(i)], "L" + std::to_string(i));
  }
  const std::string before = Bytes(*b.project);
  // No answer is queued, so the dialog is cancelled. It already opened for the new item, index 4
  // and shown as 5, and cancelling has to remove that item again without an undo step.
  b.editor.Run(EditCommand::InsertLabel, 3);
  EXPECT_EQ(b.dialogs.opened.at(0).title, "ラベル5追加");
  EXPECT_EQ(b.dialogs.opened.at(0).item, 4);
  EXPECT_EQ(Bytes(*b.project), before);
  EXPECT_FALSE(b.document.CanUndo());

  b.dialogs.Ok<LabelDialogValues>();
  b.editor.Run(EditCommand::InsertLabel, 3);
  EXPECT_EQ(page.labelCount, 7);
  EXPECT_EQ(page.labelX[4], 30);
  // The copy goes directly under its neighbour: y 150 plus the height of 30.
  EXPECT_EQ(page.labelY[4], 150 + 30);
  EXPECT_EQ(SlotText(*b.project, b.Slot(4)), "L3");
  EXPECT_EQ(SlotText(*b.project, b.Slot(5)), "L4");
  // The former label 5 is now label 6 and has kept its y of 5 * 50.
  EXPECT_EQ(page.labelY[6], 250);
  EXPECT_EQ(b.document.UndoLabel(), "ラベル5追加");
  ASSERT_TRUE(b.document.Undo());
  EXPECT_EQ(Bytes(*b.project), before);
}

TEST(EditItemOperations, TheFirstItemsOfAnEmptyPageTakeTheCreationValues) {
  EditorBench b({{TitleSet, 2, KindAudio}});
  MenuPage& page = b.page();
  page.labelCount = 0, page.menuButtonCount = 0, page.linkButtonCount = 0;
  // A width of 1 is no creation value, so the checks below show that the first button replaces the
  // old style instead of inheriting it.
  page.menuButtons.width = 1, page.linkButtons.width = 1;
  b.dialogs.Ok<LabelDialogValues>();
  b.dialogs.Ok<MenuButtonDialogValues>();
  b.dialogs.Ok<LinkButtonDialogValues>();
  b.editor.Run(EditCommand::AppendLabel, -1);
  b.editor.Run(EditCommand::AppendMenuButton, -1);
  b.editor.Run(EditCommand::AppendLinkButton, -1);
  EXPECT_EQ(SlotText(*b.project, b.Slot(0)), "ラベル");
  EXPECT_EQ(page.labelWidth[0], 300);
  EXPECT_EQ(page.menuButtons.width, 200);
  EXPECT_EQ(page.menuButtons.forcedSelect, 0);
  EXPECT_EQ(SlotText(*b.project, b.Slot(kMenuSlotBase)), "メニュー１");
  // The page is an audio menu, and its first button gets category 11 to go with it.
  EXPECT_EQ(b.project->slotCommand[b.Slot(kMenuSlotBase)].category, 11);
  EXPECT_EQ(page.linkButtons.width, 50);
  EXPECT_EQ(SlotText(*b.project, b.Slot(kLinkSlotBase)), "≫");
  const SlotCommand& link = b.project->slotCommand[b.Slot(kLinkSlotBase)];
  EXPECT_EQ(link.category, 10);
  EXPECT_EQ(link.parameter1, 2);
  EXPECT_EQ(b.dialogs.opened.at(1).title, "メニューボタン1追加");
}

TEST(EditItemOperations, DeletingALinkButtonKeepsEachRemainingNameWithItsCommand) {
  EditorBench b({{}});
  b.page().linkButtonCount = 3;
  // The name and parameter2 carry the same index, so the checks notice if the delete moves one
  // without the other.
  for (int i = 0; i < 3; ++i) {
    SetFieldText(b.project->slotText[b.Slot(kLinkSlotBase + i)], "k" + std::to_string(i));
    b.project->slotCommand[b.Slot(kLinkSlotBase + i)].parameter2 = static_cast<uint8_t>(40 + i);
  }
  // The bench answers the question with yes unless it is built with another answer.
  b.editor.Run(EditCommand::DeleteLinkButton, 1);
  EXPECT_EQ(b.sink.messages.at(0).text, "リンクボタン2を削除しますか？");
  EXPECT_EQ(b.page().linkButtonCount, 2);
  EXPECT_EQ(SlotText(*b.project, b.Slot(kLinkSlotBase + 1)), "k2");
  EXPECT_EQ(b.project->slotCommand[b.Slot(kLinkSlotBase + 1)].parameter2, 42);
  EXPECT_EQ(SlotText(*b.project, b.Slot(kLinkSlotBase)), "k0");

  // An inserted link button copies its neighbour but takes the link command.
  b.dialogs.Ok<LinkButtonDialogValues>();
  b.editor.Run(EditCommand::InsertLinkButton, 0);
  // Button 1 is a copy of k0 by name, but its command is the new link command; k2 moves on to
  // index 2.
  EXPECT_EQ(SlotText(*b.project, b.Slot(kLinkSlotBase + 1)), "k0");
  EXPECT_EQ(b.project->slotCommand[b.Slot(kLinkSlotBase + 1)].parameter1, 2);
  EXPECT_EQ(SlotText(*b.project, b.Slot(kLinkSlotBase + 2)), "k2");
  EXPECT_EQ(b.dialogs.opened.at(0).title, "リンクボタン2追加");
}

TEST(EditItemOperations, AlignNeverMovesLabelOneNorTouchesAttachedLabels) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  page.menuButtonCount = 2;
  page.labelCount = 5;
  Label(page, 0, 100, 300);  // would take label 1's x if label 0 moved
  Label(page, 1, 110, 100);
  Label(page, 2, 80, 200);     // label 4 alone stands above it within 19 pixels
  Label(page, 3, 300, 205);    // takes the y of label 2, the leftmost beside it
  PictureLabelOn(page, 4, 1);  // (70, 150): attached, so neither moved nor used
  // The box is saved because label 4 has to come through the command unchanged.
  const ItemRect attached = LabelRect(page, 4);
  b.editor.Run(EditCommand::AlignLabels, 0);
  EXPECT_EQ(page.labelX[0], 100);
  EXPECT_EQ(page.labelY[0], 300);
  // Label 4 is at x 70, only 10 pixels away, but it is attached, so label 2 finds nothing to line
  // up with and stays at 80.
  EXPECT_EQ(page.labelX[2], 80);
  EXPECT_EQ(page.labelY[3], 200);
  EXPECT_EQ(LabelRect(page, 4), attached);
  // Without the attachment label 2 takes its x.
  page.labelX[4] += 1;
  b.editor.Run(EditCommand::AlignLabels, 0);
  EXPECT_EQ(page.labelX[2], 71);
  EXPECT_EQ(b.document.UndoLabel(), "整列（全ラベル）");
}

TEST(EditItemOperations, AttachedPictureLabelsFollowTheirButtons) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  page.menuButtonCount = 8;
  page.labelCount = 3;
  // Label 0 has no picture. Label 1 lies on button 5, behind the insertion point, and label 2 on
  // button 0, in front of it, so one has to move and the other has to stay.
  PictureLabelOn(page, 1, 5);
  PictureLabelOn(page, 2, 0);
  b.dialogs.Ok<MenuButtonDialogValues>();
  b.editor.Run(EditCommand::InsertMenuButton, 2);
  EXPECT_EQ(LabelRect(page, 1), MenuButtonRect(page, 6));
  EXPECT_EQ(LabelRect(page, 2), MenuButtonRect(page, 0));
  EXPECT_EQ(b.editor.repaintLevel(), RepaintLevel::Everything);

  // Label 1 lies on the button being deleted, so it goes to the button before it, 5. Deleting
  // button 0 then shifts it to 4, while label 2 stays on the first place.
  b.editor.Run(EditCommand::DeleteMenuButton, 6);
  EXPECT_EQ(LabelRect(page, 1), MenuButtonRect(page, 5));
  const ItemRect onZero = LabelRect(page, 2);
  b.editor.Run(EditCommand::DeleteMenuButton, 0);
  EXPECT_EQ(LabelRect(page, 2), onZero);
  EXPECT_EQ(LabelRect(page, 1), MenuButtonRect(page, 4));

  // "メニューボタン下へ移動": the k-th picture label onto button k.
  page.labelX[1] = 0;
  b.editor.Run(EditCommand::MovePictureLabelsUnderButtons, 0);
  EXPECT_EQ(LabelRect(page, 1), MenuButtonRect(page, 0));
  EXPECT_EQ(LabelRect(page, 2), MenuButtonRect(page, 1));
}

TEST(EditItemOperations, FlowInPoursLinesIntoOneLabelOrAlongOrAcrossTheGrid) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  // CR LF and a plain LF both end a line, and each line end becomes a double slash in the label
  // text.
  const std::string abc = b.File("abc.txt", "A\r\nB\nC\n");
  b.dialogs.Ok<FlowInDialogValues>([&](FlowInDialogValues& v) { v.fileName = abc; });
  b.editor.Run(EditCommand::FlowInOneLabel, 0);
  EXPECT_EQ(SlotText(*b.project, b.Slot(0)), "A//B//C//");
  EXPECT_EQ(b.dialogs.opened.at(0).title, "テキストの流し込み（対象：ラベル1）");
  EXPECT_EQ(std::string(FieldText(b.project->lastLabelTextFile)), abc);

  page.menuButtonCount = 4;
  page.menuButtons.itemsPerLine = 3;
  const std::string four = b.File("four.txt", "A\nB\nC\nD\n");
  bool startedVertical = false;
  b.dialogs.Script<FlowInDialogValues>([&](DialogRequest<FlowInDialogValues>& r) {
    // The dialog starts with the grid's own direction, which is vertical here; the script then
    // picks the other one.
    startedVertical = r.values.withDirection && !r.values.horizontal;
    r.values.fileName = four;
    r.values.horizontal = true;
    return r.submit(r.values);
  });
  b.editor.Run(EditCommand::FlowInMenuButtons, 0);
  EXPECT_TRUE(startedVertical);
  // Three buttons fill the first column and button 3 starts the second. Read across, A goes to
  // button 0, B to 3, C to 1, and D falls on the empty place beside C, so button 2 ends up without
  // text.
  EXPECT_EQ(SlotText(*b.project, b.Slot(20)), "A");
  EXPECT_EQ(SlotText(*b.project, b.Slot(21)), "C");
  EXPECT_EQ(SlotText(*b.project, b.Slot(22)), "");
  EXPECT_EQ(SlotText(*b.project, b.Slot(23)), "B");

  // Along the arrangement, from a UTF-8 file.
  const std::string utf8 = b.File("utf8.txt", "\xEF\xBB\xBFはい\nいいえ");
  b.dialogs.Ok<FlowInDialogValues>([&](FlowInDialogValues& v) { v.fileName = utf8; });
  b.editor.Run(EditCommand::FlowInMenuButtons, 0);
  EXPECT_EQ(SlotText(*b.project, b.Slot(20)), "はい");
  EXPECT_EQ(SlotText(*b.project, b.Slot(21)), "いいえ");
  // A button for which the file has no line is emptied, so the earlier texts don't stay behind.
  EXPECT_EQ(SlotText(*b.project, b.Slot(22)), "");
}

TEST(EditItemOperations, AFlowInFileThatCannotBeOpenedKeepsTheDialogOpen) {
  EditorBench b({{}});
  bool refused = true;
  b.dialogs.Script<FlowInDialogValues>([&](DialogRequest<FlowInDialogValues>& r) {
    r.values.fileName = "C:\\missing.txt";
    // A refused submit leaves the dialog with the user; the script then returns false to cancel
    // it.
    refused = !r.submit(r.values);
    return false;  // then cancelled
  });
  b.editor.Run(EditCommand::FlowInLabelGroup, 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"ファイルが開けません.\nファイル名：C:\\missing.txt"}));
  EXPECT_EQ(b.dialogs.opened.at(0).title, "テキストの流し込み（対象：画像なしラベル）");
  EXPECT_FALSE(b.document.CanUndo());
}

TEST(EditItemOperations, GroupFlowInFillsOnlyTheClickedLabelsPictureGroup) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  page.labelCount = 4;
  for (int i = 0; i < 4; ++i) SetFieldText(b.project->slotText[b.Slot(i)], "old");
  // Label 1 becomes the only picture label. The click on label 2 therefore means labels 0, 2 and
  // 3, filled from label 0 on and not from the clicked one.
  page.labelBackColour[1] |= static_cast<int32_t>(kPictureFlag);
  const std::string file = b.File("g.txt", "x\n");
  b.dialogs.Ok<FlowInDialogValues>([&](FlowInDialogValues& v) { v.fileName = file; });
  b.editor.Run(EditCommand::FlowInLabelGroup, 2);
  EXPECT_EQ(SlotText(*b.project, b.Slot(0)), "x");
  EXPECT_EQ(SlotText(*b.project, b.Slot(1)), "old");
  EXPECT_EQ(SlotText(*b.project, b.Slot(2)), "");
  EXPECT_EQ(SlotText(*b.project, b.Slot(3)), "");
}

TEST(EditItemOperations, LongLinesGoOnInTheNextItemAndALoneLeadByteIsDropped) {
  EditorBench b({{}});
  b.page().menuButtonCount = 2;
  // The 510 letters leave room for one byte, which would be the first half of the character. That
  // half is dropped and the second half opens the next button's text.
  std::string line(510, 'a');
  line += "\x82\xA0tail\n";  // a two-byte character split at byte 511
  const std::string file = b.File("long.txt", line);
  b.dialogs.Ok<FlowInDialogValues>([&](FlowInDialogValues& v) { v.fileName = file; });
  b.editor.Run(EditCommand::FlowInMenuButtons, 0);
  EXPECT_EQ(std::string(FieldText(b.project->slotText[b.Slot(20)])), std::string(510, 'a'));
  EXPECT_EQ(std::string(FieldText(b.project->slotText[b.Slot(21)])), "\xA0tail");
}

TEST(EditItemOperations, AspectFixesAndSameAttributes) {
  EditorBench b({{}});
  MenuPage& page = b.page();
  page.labelCount = 3;
  Label(page, 0, 10, 400, 300, 50);
  b.editor.Run(EditCommand::LabelAspectFix, 0);
  // The height is set to two thirds of the width, 300 * 2 / 3 = 200. At y 400 the box would end at
  // 600, so it moves up to 480 - 200 = 280.
  EXPECT_EQ(page.labelHeight[0], 200);
  EXPECT_EQ(page.labelY[0], 280);

  page.menuButtonCount = 2;
  page.menuButtons.width = 90, page.menuButtons.height = 40, page.menuButtons.gapY = 10;
  b.editor.Run(EditCommand::MenuButtonAspectFix, 0);
  // The same ratio gives 90 * 2 / 3 = 60 for the buttons, and their vertical gap of 10 goes to 0.
  EXPECT_EQ(page.menuButtons.height, 60);
  EXPECT_EQ(page.menuButtons.gapY, 0);

  // The picture group receives the clicked label's looks and, where it has
  // none, its picture path.
  page.labelBackColour[0] |= static_cast<int32_t>(kPictureFlag);
  page.labelBackColour[2] |= static_cast<int32_t>(kPictureFlag);
  SetFieldText(b.project->slotPath[b.Slot(0)], "C:\\P.BMP");
  // An empty path lets label 2 receive the clicked label's picture.
  b.project->slotPath[b.Slot(2)][0] = '\0';
  Label(page, 2, 5, 5, 20, 20);
  Label(page, 1, 6, 6, 21, 21);
  b.editor.Run(EditCommand::SameAttributesGroup, 0);
  EXPECT_EQ(b.sink.messages.back().text, "画像ありのラベルの属性を同一にしますか？");
  EXPECT_EQ(page.labelWidth[2], 300);
  // Size and looks are copied but the position is not; label 1 has no picture and keeps its width
  // of 21.
  EXPECT_EQ(page.labelX[2], 5);
  EXPECT_EQ(std::string(FieldText(b.project->slotPath[b.Slot(2)])), "C:\\P.BMP");
  EXPECT_EQ(page.labelWidth[1], 21);
}

TEST(EditItemOperations, ANoAnswerChangesNothing) {
  // With every question answered no, the four commands have to stop after asking, before they
  // touch the project or record an undo step.
  EditorBench b({{}}, 0, MessageAnswer::No);
  const std::string before = Bytes(*b.project);
  b.editor.Run(EditCommand::DeleteLabel, 0);
  b.editor.Run(EditCommand::DeleteMenuButton, 0);
  b.editor.Run(EditCommand::DeleteMenuButtonNames, 0);
  b.editor.Run(EditCommand::DeleteLabelNames, 0);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"ラベル1を削除しますか？", "メニューボタン1を削除しますか？",
                                                 "全メニューボタンの名称を削除しますか？",
                                                 "画像なしのラベルの名称を削除しますか？"}));
  EXPECT_EQ(Bytes(*b.project), before);
  EXPECT_FALSE(b.document.CanUndo());
}

}  // namespace
}  // namespace brambling
