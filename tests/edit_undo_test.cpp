/*
 * Edits are recorded as steps made of changed byte ranges, and undo and redo must bring the
 * project back exactly. Two tests feed ChangedRanges and SummariseChanges directly; the rest go
 * through Document::Edit, the document's own commands or an EditorBench that drives the editor.
 * The usual pattern is to keep a copy of the project's bytes, edit, undo and compare. Bytes
 * written straight into the project bypass the history, so the tests that do this either reset the
 * history afterwards or check that a later undo leaves those bytes as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "edit/document.h"
#include "edit/undo_history.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::Bytes;
using test::EditorBench;
using test::MenuSpec;

TEST(EditUndo, ChangedRangesAreWholeWordsMergedAcrossShortGaps) {
  std::vector<uint8_t> a(1000), b(1000);
  b[5] = 1;
  b[20] = 1;   // 12 equal bytes between the words: merged
  b[100] = 1;  // far: a range of its own
  b[999] = 1;  // the tail
  // A range is an offset and a size, widened to 4-byte words. Byte 5 lies in word 4 to 7 and byte
  // 20 in word 20 to 23, so the merged range starts at 4 and runs 20 bytes. Byte 999 lies in the
  // word that starts at 996.
  EXPECT_EQ(ChangedRanges(a.data(), b.data(), a.size()), (std::vector<ByteRange>{{4, 20}, {100, 4}, {996, 4}}));
  EXPECT_TRUE(ChangedRanges(a.data(), a.data(), a.size()).empty());
}

TEST(EditUndo, ChangesAreSummarisedByPageItemsPageListClipboardAndSettings) {
  auto p = test::ProjectWithPages({{}, {TitleSet, 0, KindRoot}, {TitleSet, 1, KindRoot}});
  // Builds the single range a change to one field would give: its distance from the start of the
  // Project, and its size.
  auto at = [&](const void* field, std::size_t size) {
    return std::vector<ByteRange>{
        {static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(p.get())),
         static_cast<uint32_t>(size)}};
  };
  ChangeSummary s = SummariseChanges(*p, at(&p->pages[1].labelX[3], 4));
  EXPECT_EQ(s.items, (std::vector<int>{1}));
  EXPECT_TRUE(s.pages.empty());
  EXPECT_FALSE(s.pageList);
  // The first-play field counts as a change of the page itself and also of the page list, unlike
  // the label position above, which touches the page's items alone.
  s = SummariseChanges(*p, at(&p->pages[2].firstPlay, 4));
  EXPECT_EQ(s.pages, (std::vector<int>{2}));
  EXPECT_TRUE(s.pageList);
  // Slot text lives outside the page records, so the summary has to map the slot back to its page:
  // the slot 20 places after page 1's first one still belongs to page 1.
  s = SummariseChanges(*p, at(p->slotText[FirstSlotOf(*p, 1) + 20], 4));
  EXPECT_EQ(s.items, (std::vector<int>{1}));
  s = SummariseChanges(*p, at(&p->clipboardFull, 4));
  EXPECT_TRUE(s.clipboard);
  s = SummariseChanges(*p, at(&p->menuAspect[3], 4));
  EXPECT_TRUE(s.settings);
}

// One random editor action; false when the editor has closed.
bool RandomAction(EditorBench& b, std::mt19937& random) {
  // Gives 0 to n - 1. It must not be called with 0, as the distribution needs its lower bound to
  // be no greater than its upper one; hence the check for an empty menu below.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const ClientPoint point{kCanvasLeft + pick(720), kCanvasTop + pick(480)};
  const Modifiers modifiers{pick(4) == 0, pick(4) == 0};
  switch (pick(12)) {
    case 0:
    case 1:
    case 2: {
      // The command is drawn from what the editor offers at that point, so the walk takes the
      // choices a user could take there.
      std::vector<MenuEntry> entries = b.editor.ContextMenuAt(point, modifiers);
      if (!entries.empty()) b.editor.Run(entries[pick(static_cast<int>(entries.size()))]);
      break;
    }
    case 3:
    case 4: {
      // A press on an item, a drag from there.
      const MenuPage& page = b.page();
      ClientPoint from = point;
      // Half the presses are moved just inside the first label's corner, and a third then go near
      // the first menu button's bottom right corner instead. A blind point on the canvas would hit
      // an item less often.
      if (pick(2) && LabelCountOf(page) > 0) from = {LabelBox(page, 0).left + 1, LabelBox(page, 0).top + 1};
      if (pick(3) == 0 && MenuButtonCountOf(page) > 0)
        from = {MenuButtonBox(page, 0).right - 2, MenuButtonBox(page, 0).bottom - 2};
      if (b.editor.LeftButtonDown(from, modifiers)) {
        b.editor.MouseMove({from.x + 3, from.y + 3});
        // The release lies up to 40 pixels away from the press on either axis.
        b.editor.LeftButtonUp({from.x + pick(81) - 40, from.y + pick(81) - 40}, modifiers);
      }
      break;
    }
    case 5: b.editor.DoubleClick(point, modifiers); break;
    case 6: {
      switch (pick(5)) {
        case 0: b.editor.CopyPage(); break;
        case 1: b.editor.PasteAfter(); break;
        case 2: b.editor.PasteBefore(); break;
        case 3: b.editor.NewPage(); break;
        case 4: b.editor.CutPage(); break;
      }
      break;
    }
    case 7: pick(2) ? b.editor.NextPage() : b.editor.PreviousPage(); break;
    case 8: b.editor.SetBlind(pick(2) == 0); break;
    case 9:
      b.editor.SetFirstPlay(pick(2) == 0);
      b.editor.SetDisplayTime(pick(60));
      break;
    // Undo and redo are part of the walk itself, so new edits also get made from the middle of the
    // history.
    case 10: b.editor.Undo(); break;
    case 11: b.editor.Redo(); break;
  }
  return !b.editor.closed();
}

TEST(EditUndo, RandomEditsUndoToTheStartAndRedoToTheEndByteForByte) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    EditorBench b({{}, {}, {TitleSet, 0, KindRoot}, {TitleSet, 0, KindChapter}}, 1);
    b.dialogs.okWhenUnscripted = true;
    const std::string lines = b.File("lines.txt", "one\ntwo\nthree\nfour\n");
    SetFieldText(b.project->lastLabelTextFile, lines);
    SetFieldText(b.project->lastButtonTextFile, lines);
    b.page().labelCount = 3;
    b.page().labelBackColour[2] |= static_cast<int32_t>(0x80000000u);
    // The setup above wrote to the project directly. Resetting here makes the snapshot below the
    // state that undoing every step must reach.
    b.document.ResetHistory();
    const std::string start = Bytes(*b.project);

    std::mt19937 random(seed);
    for (int i = 0; i < 200; ++i)
      if (!RandomAction(b, random)) break;
    ASSERT_TRUE(ValidateProjectInvariants(*b.project));
    const std::string end = Bytes(*b.project);
    const std::size_t steps = b.document.history().StepCount();
    // Guards against a walk that made hardly any steps, for which the comparisons below would
    // prove little.
    EXPECT_GT(steps, 5u);
    while (b.document.Undo()) {
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two whole projects.
    EXPECT_TRUE(Bytes(*b.project) == start);
    while (b.document.Redo()) {
    }
    EXPECT_TRUE(Bytes(*b.project) == end);
  }
}

TEST(EditUndo, MainWindowCommandsAreStepsAndOutsideChangesAreNotUndone) {
  EditorBench b({{}, {TitleSet, 0, KindRoot}});
  b.project->menuAspect[1] = Aspect16x9;  // the main window takes its check boxes
  ASSERT_TRUE(b.document.DiscardAllMenus(b.sink));
  EXPECT_EQ(b.project->pageCount, 0);
  EXPECT_EQ(b.document.UndoLabel(), "全ﾒﾆｭｰ破棄");
  ASSERT_TRUE(b.document.Undo());
  EXPECT_EQ(b.project->pageCount, 2);
  EXPECT_EQ(b.project->menuAspect[1], Aspect16x9);
  // Written outside any step, after the first undo. The next step must record 77 as its old value,
  // so undoing it gives 77 back.
  b.project->mainFeatureLength = 77;
  ASSERT_TRUE(b.document.InitialiseEverything(b.sink));
  EXPECT_EQ(b.project->mainFeatureLength, 10);
  ASSERT_TRUE(b.document.Undo());
  EXPECT_EQ(b.project->mainFeatureLength, 77);
  EXPECT_EQ(b.Texts(),
            (std::vector<std::string>{"全メニュー画面を破棄してよいですか？",
                                      "全メニュー画面を破棄し、すべての設定を初期化します.\n実行しますか？"}));
}

TEST(EditUndo, OpeningAMenuWithoutPagesCreatesItsFirstPageAsOneStep) {
  EditorBench b({{}, {TitleSet, 2, KindRoot}, {TitleSet, 4, KindChapter}});
  EXPECT_EQ(b.document.OpenMenu({TitleSet, 2, KindRoot}, b.sink), 1);
  EXPECT_FALSE(b.document.CanUndo());
  // The title set has no angle menu yet, so the user is asked and the page goes in at index 2,
  // after the set's root menu and before title set 4.
  EXPECT_EQ(b.document.OpenMenu({TitleSet, 2, KindAngle}, b.sink), 2);
  EXPECT_EQ(b.project->pages[2].kind, KindAngle);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"新規にページを作成しますか？"}));
  ASSERT_TRUE(b.document.Undo());
  EXPECT_EQ(b.project->pageCount, 3);
  test::RecordingSink no(MessageAnswer::No);
  EXPECT_EQ(b.document.OpenMenu({TitleSet, 2, KindAngle}, no), std::nullopt);
  EXPECT_EQ(b.project->pageCount, 3);
}

TEST(EditUndo, UndoReturnsToThePageTheStepWasMadeOn) {
  EditorBench b({{}, {}, {}}, 0);
  b.editor.NextPage();
  b.editor.NextPage();
  b.editor.Run(EditCommand::LabelAspectFix, 0);
  b.editor.PreviousPage();
  b.editor.PreviousPage();
  ASSERT_EQ(b.editor.currentPage(), 0);
  // Undo is called on the document, not on the editor, and the editor still has to follow to page
  // 2.
  ASSERT_TRUE(b.document.Undo());
  EXPECT_EQ(b.editor.currentPage(), 2);
  EXPECT_EQ(b.editor.repaintLevel(), RepaintLevel::Everything);
}

TEST(EditUndo, TwoHundredTypicalEditsKeepASmallHistory) {
  EditorBench b({{}, {}, {}, {TitleSet, 0, KindRoot}}, 1);
  b.dialogs.okWhenUnscripted = true;
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const MenuPage& page = b.page();
    const ClientBox label = LabelBox(page, 0);
    switch (i % 5) {
      case 0:
      case 1:
        b.editor.LeftButtonDown({label.left + 20, label.top + 20}, {});
        // The release is 5 pixels below the press whatever the random sideways shift of -4 to 4,
        // so each drag moves the label.
        b.editor.LeftButtonUp({label.left + 20 + static_cast<int>(random() % 9) - 4, label.top + 25}, {});
        break;
      case 2: b.editor.Run(EditCommand::EditLabel, 0); break;
      // Here i is 3, 8, 13 and so on, so appending and deleting take turns.
      case 3: b.editor.Run(i % 2 ? EditCommand::AppendMenuButton : EditCommand::DeleteMenuButton, 0); break;
      case 4: b.editor.Run(EditCommand::InsertLabel, 0); break;
    }
  }
  const UndoHistory& history = b.document.history();
  std::printf("200 edits: %zu steps, %zu bytes\n", history.StepCount(), history.MemoryUsed());
  EXPECT_GT(history.StepCount(), 100u);
  // A hundred copies of the slot text alone would pass this limit, so steps must hold changed
  // ranges and not whole projects.
  EXPECT_LT(history.MemoryUsed(), std::size_t{1} << 20);
}

TEST(EditUndo, TheHistoryDropsItsOldestStepsPastItsMemoryLimit) {
  auto p = test::ProjectWithPages({{}});
  Document document(*p, 8 * 1024);
  for (int i = 0; i < 100; ++i)
    document.Edit("step", [&] {
      p->slotText[i][0] = 'a';
      p->slotText[i][300] = 'b';  // two ranges
      return true;
    });
  const UndoHistory& history = document.history();
  EXPECT_LE(history.MemoryUsed(), 8u * 1024);
  EXPECT_LT(history.StepCount(), 100u);
  // If 60 steps were kept, steps 40 to 99 are undone below: slot 39 keeps its 'a' and slot 40 is
  // empty again.
  const std::size_t kept = history.StepCount();
  while (document.Undo()) {
  }
  // The dropped steps stay done: their changes are the oldest state left.
  EXPECT_EQ(p->slotText[100 - kept - 1][0], 'a');
  EXPECT_EQ(p->slotText[100 - kept][0], '\0');
}

TEST(EditUndo, ACancelledOrRefusedEditAddsNoStepAndPutsEveryByteBack) {
  auto p = test::ProjectWithPages({{}});
  Document document(*p);
  const std::string before = Bytes(*p);
  EXPECT_FALSE(document.Edit("x", [&] {
    // A large write before the refusal, so putting the bytes back cannot depend on the edit being
    // small.
    std::memset(p->slotText, 7, 100000);
    return false;
  }));
  EXPECT_EQ(Bytes(*p), before);
  EXPECT_FALSE(document.CanUndo());
  // An accepted edit that changes no byte succeeds, but leaves nothing to undo.
  EXPECT_TRUE(document.Edit("nothing", [] { return true; }));
  EXPECT_FALSE(document.CanUndo());
}

}  // namespace
}  // namespace brambling
