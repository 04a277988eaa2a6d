/*
 * Exercises page-level editing: deleting, stepping, copying, cutting, pasting, creating pages and
 * dropping picture files. EditorBench builds one page for each MenuSpec and opens the editor on
 * the given index; the tests then call the editor and compare the project, the current page and
 * what controls reports. Pages of all menus share one array and one run of slots, while counter
 * and title count within the edited menu alone. A paste needs the clipboard filled first, and
 * pages behind the insertion point move along with their slots.
 */
#include <gtest/gtest.h>

#include "edit/page_operations.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::Bytes;
using test::EditorBench;
using test::MenuSpec;

// The middle value is the title set counted from zero, so 0 appears as VTS 01 in the titles.
constexpr MenuSpec kTitle{TitleMenu, 0, KindRoot};
constexpr MenuSpec kRoot1{TitleSet, 0, KindRoot};
constexpr MenuSpec kChapter1{TitleSet, 0, KindChapter};

TEST(EditPageOperations, DeletingTheOnlyPageClosesTheEditorAndTheLastOfThreeShowsTheNewLast) {
  // The title page belongs to another menu, so the root page is the only one of its menu although
  // the project has two pages.
  EditorBench only({kTitle, kRoot1}, 1);
  bool closed = false;
  // The signal is sent during DeletePage, so it has to be connected before the call.
  QObject::connect(&only.editor, &MenuEditor::closeRequested, [&] { closed = true; });
  only.editor.DeletePage();
  EXPECT_EQ(only.sink.messages.at(0).text, "このページを削除してよいですか？");
  EXPECT_TRUE(closed);
  EXPECT_EQ(only.project->pageCount, 1);

  EditorBench three({kTitle, kRoot1, kRoot1, kRoot1, kChapter1}, 3);
  three.editor.DeletePage();
  // The last root page, index 3, is gone. The editor goes back to index 2 and not on to the
  // chapter page that moved into its place.
  EXPECT_EQ(three.editor.currentPage(), 2);
  EXPECT_EQ(three.editor.controls().counter, "2／2");
  EXPECT_EQ(three.editor.controls().title, "ルートメニューの編集   VTS 01   Page 2");
}

TEST(EditPageOperations, SteppingStaysWithinTheMenu) {
  EditorBench b({kTitle, kRoot1, kChapter1, kChapter1}, 2);
  // Index 1 exists but belongs to the root menu, so the step back is refused at the chapter menu's
  // first page.
  b.editor.PreviousPage();
  EXPECT_EQ(b.editor.currentPage(), 2);
  b.editor.NextPage();
  EXPECT_EQ(b.editor.currentPage(), 3);
  b.editor.NextPage();
  EXPECT_EQ(b.editor.currentPage(), 3);
  EXPECT_EQ(b.editor.controls().title, "チャプターメニューの編集   VTS 01   Page 2");
}

TEST(EditPageOperations, APastedFirstPlayPageKeepsItsBitUntilOneIsChecked) {
  EditorBench b({kTitle, kRoot1}, 0);
  b.editor.SetFirstPlay(true);
  b.editor.SetDisplayTime(4);
  // One word holds both settings: bit 31 marks first play, and the low bits hold the display time
  // entry 4.
  EXPECT_EQ(b.project->pages[0].firstPlay, static_cast<int32_t>(0x80000004u));
  b.editor.CopyPage();
  EXPECT_TRUE(b.editor.controls().pasteEnabled);
  b.editor.PasteAfter();
  EXPECT_EQ(b.editor.currentPage(), 1);
  // Pasting copies the word as it is, so two pages carry the bit for now. Checking first play on
  // the pasted page takes it from page 0 and leaves that page's time of 4.
  EXPECT_EQ(b.project->pages[1].firstPlay, b.project->pages[0].firstPlay);
  EXPECT_EQ(b.project->pages[2].domain, TitleSet);
  b.editor.SetFirstPlay(true);
  EXPECT_EQ(b.project->pages[0].firstPlay, 4);
  EXPECT_EQ(b.project->pages[1].firstPlay, static_cast<int32_t>(0x80000004u));
  const EditorControls controls = b.editor.controls();
  EXPECT_TRUE(controls.firstPlayChecked && controls.displayTimeEnabled);
  // Entries count from zero, so the stored 4 shows the text for 5.
  EXPECT_EQ(DisplayTimeTexts().at(controls.displayTimeEntry), " 5");
}

TEST(EditPageOperations, PasteTakesTheEditedMenusIdentityAndMovesTheLaterSlots) {
  EditorBench b({kTitle, kRoot1, kChapter1}, 2);
  SetFieldText(b.project->slotText[FirstSlotOf(*b.project, 0)], "title label");
  ASSERT_TRUE(CopyPageToClipboard(*b.project, 0, b.sink));
  // The start of the chapter page's slots is kept from before the paste, because the pasted page
  // has to begin at exactly that place.
  const int chapterRun = FirstSlotOf(*b.project, 2);
  b.editor.PasteBefore();
  EXPECT_EQ(b.editor.currentPage(), 2);
  const MenuPage& pasted = b.project->pages[2];
  // The copy came from the title menu but takes domain and kind from the menu being edited.
  EXPECT_EQ(pasted.domain, TitleSet);
  EXPECT_EQ(pasted.kind, KindChapter);
  EXPECT_EQ(FirstSlotOf(*b.project, 2), chapterRun);
  EXPECT_EQ(test::SlotText(*b.project, chapterRun), "title label");
  // The pasted page has one menu button and so takes 20 + 1 slots; the old chapter page's first
  // label is found that much further on.
  EXPECT_EQ(test::SlotText(*b.project, chapterRun + 21), "チャプターメニュー");
  EXPECT_EQ(b.editor.controls().counter, "1／2");
}

TEST(EditPageOperations, PasteAndNewPageRespectThePageAndSlotLimits) {
  EditorBench b({kTitle}, 0);
  // The clipboard is filled while the project is still small, so the pastes below are refused for
  // the limits and not for an empty clipboard.
  ASSERT_TRUE(CopyPageToClipboard(*b.project, 0, b.sink));
  while (b.project->pageCount < kMaxPages) InsertPage(*b.project, b.project->pageCount, TitleSet, 0, 0);
  b.editor.PasteAfter();
  // A new page asks first and checks the limit after the yes, so its question comes before the
  // refusal in the list; a paste is refused at once.
  b.editor.NewPage();
  b.project->pageCount = 100;
  // 100 pages of 20 + 15 slots make 3,500, which leaves room below the capacity of 3,584.
  for (int p = 0; p < 100; ++p) b.project->pages[p].menuButtonCount = 15;  // 3,500 slots
  b.editor.PasteAfter();                                                   // 3,500 + 21 fits
  EXPECT_EQ(b.project->pageCount, 101);
  b.project->pages[1].menuButtonCount = 78;  // 3,584 - 21 + 1 in use: the page would not fit
  b.editor.PasteAfter();
  b.editor.NewPage();
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{
                           "ページ数が規定値（128）を超えました.",
                           "新規にページを作成しますか？",
                           "ページ数が規定値（128）を超えました.",
                           "メニューボタンの総数が規定値（1024）を越えました.",
                           "新規にページを作成しますか？",
                           "メニューボタンの総数が規定値（1024）を越えました.",
                       }));
  EXPECT_EQ(b.project->pageCount, 101);
}

TEST(EditPageOperations, APageWithMoreButtonsThanTheClipboardHoldsIsNotCopied) {
  EditorBench b({kTitle}, 0);
  b.project->pages[0].menuButtonCount = 33;
  b.editor.CopyPage();
  // The cut stops when the copy is refused. It doesn't ask its question, and the page is kept,
  // since its content would not be on the clipboard.
  b.editor.CutPage();
  EXPECT_EQ(b.Texts(), (std::vector<std::string>(2, kClipboardTooSmallMessage)));
  EXPECT_EQ(b.project->clipboardFull, 0);
  EXPECT_EQ(b.project->pageCount, 1);
}

TEST(EditPageOperations, TheBlindFlagIsOfferedOnTheFirstRootPageOnlyAndClearedElsewhereWhenShown) {
  EditorBench b({kTitle, kRoot1, kRoot1}, 1);
  EXPECT_TRUE(b.editor.controls().blindVisible);
  EXPECT_FALSE(b.editor.controls().firstPlayVisible);
  // The flag is planted on a page that doesn't offer it, to show that displaying the page clears
  // it.
  b.project->pages[2].blind = 1;
  b.editor.SetBlind(true);
  b.editor.NextPage();
  EXPECT_FALSE(b.editor.controls().blindVisible);
  EXPECT_EQ(b.project->pages[2].blind, 0);
  EXPECT_EQ(b.project->pages[1].blind, 1);
  // Clearing the flag adds no undo step of its own name; the step to the next page is the latest
  // one.
  EXPECT_EQ(b.document.UndoLabel(), "次ﾍﾟｰｼﾞ");
}

TEST(EditPageOperations, DroppedFilesGoToTheLabelUnderThePointOrAfterTheQuestionToTheBackground) {
  EditorBench b({kTitle}, 0);
  b.page().labelCount = 4;
  // The labels are 90 wide and start 100 apart, so x 310 lies in label 3, which covers 300 to 390.
  for (int i = 0; i < 4; ++i) {
    b.page().labelX[i] = 100 * i, b.page().labelY[i] = 0;
    b.page().labelWidth[i] = 90, b.page().labelHeight[i] = 40;
  }
  b.File("PIC.BMP", "BM");
  b.File("pic.jpeg", "x");
  const ClientPoint onLabel3{kCanvasLeft + 310, kCanvasTop + 20};
  // These three drops are ignored without a message: the .jpeg file, a good file during a build,
  // and a file that doesn't exist.
  b.editor.DropFile(b.home / "pic.jpeg", onLabel3, false);
  b.editor.DropFile(b.home / "PIC.BMP", onLabel3, true);  // a build is running
  b.editor.DropFile(b.home / "none.bmp", onLabel3, false);
  EXPECT_FALSE(b.document.CanUndo());
  bool raised = false;
  QObject::connect(&b.editor, &MenuEditor::raiseRequested, [&] { raised = true; });
  b.editor.DropFile(b.home / "PIC.BMP", onLabel3, false);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(b.sink.messages.empty());
  // Bit 31 switches the picture on, and the path is stored in the project's own form instead of
  // the folder the bench uses.
  EXPECT_NE(static_cast<uint32_t>(b.page().labelBackColour[3]) & 0x80000000u, 0u);
  EXPECT_EQ(std::string(FieldText(b.project->slotPath[b.Slot(3)])), "C:\\PIC.BMP");

  // This point is right of label 3 and below all four labels, so the picture is meant for the
  // page, and that replacement is confirmed first.
  b.editor.DropFile(b.home / "PIC.BMP", {kCanvasLeft + 400, kCanvasTop + 300}, false);
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"ページ背景を置き換えますか？"}));
  EXPECT_EQ(std::string(FieldText(b.page().backgroundPath)), "C:\\PIC.BMP");
  EXPECT_NE(static_cast<uint32_t>(b.page().background) & 0x80000000u, 0u);
  EXPECT_EQ(b.editor.repaintLevel(), RepaintLevel::Everything);
}

TEST(EditPageOperations, CutAsksOnceThenDeletes) {
  // Two pages of the same menu let the cut finish without closing the editor.
  EditorBench b({kTitle, kTitle}, 1);
  b.editor.CutPage();
  // The cut has its own question, and the delete that follows must not ask again.
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{"このページを削除してよいですか（内容はCLIP BOARDに保存）？"}));
  EXPECT_EQ(b.project->pageCount, 1);
  EXPECT_EQ(b.project->clipboardFull, 1);
  EXPECT_EQ(b.editor.currentPage(), 0);
  EXPECT_EQ(b.editor.controls().title, "タイトルメニューの編集   Page 1");
}

TEST(EditPageOperations, TitlesOfEveryKind) {
  // Title set 11 counted from zero is shown as 12, while the page number is passed as it is shown.
  EXPECT_EQ(EditorTitleOf({TitleSet, 11, KindAudio}, 3), "音声メニューの編集   VTS 12   Page 3");
  EXPECT_EQ(EditorTitleOf({TitleSet, 0, KindSubtitle}, 1), "字幕メニューの編集   VTS 01   Page 1");
  EXPECT_EQ(EditorTitleOf({TitleSet, 0, KindAngle}, 1), "アングルメニューの編集   VTS 01   Page 1");
  // A kind without a name of its own, here 7, gets the general submenu title.
  EXPECT_EQ(EditorTitleOf({TitleSet, 0, 7}, 1), "サブメニューの編集   VTS 01   Page 1");
}

}  // namespace
}  // namespace brambling
