/*
 * Checks what mouse presses do to a menu page on the editing canvas, and how much is painted again
 * afterwards. Several tests work straight on a MenuPage: the item boxes supply the points to
 * press, a DragSession turns press and release into a distance, and ApplyDrag writes it into the
 * page. The EditorFixture tests send clicks through a MenuEditor, with scripted dialogs in place
 * of real ones. The painting tests compare repaint plans and the pixels of partial and full
 * paints. Within a test the page keeps its changes, so later numbers build on earlier drags.
 */
#include <gtest/gtest.h>

#include "edit/canvas_painter.h"
#include "edit/context_menus.h"
#include "edit/document.h"
#include "edit/drag_session.h"
#include "edit/hit_testing.h"
#include "edit/menu_editor.h"
#include "edit/repaint_plan.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ProjectWithPages;
using test::RecordingSink;
using test::ScriptedDialogs;
using test::TempFolder;

// The first flag is Shift and the second is Ctrl.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{false, true};
constexpr Modifiers kShift{true, false};

// On a box more than ten pixels wide and high this point is clear of the edge bands, so pressing
// it means a move, not a resize.
ClientPoint Centre(const ClientBox& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }

// A drag from the point to the point moved by (dx, dy); false when the press refuses.
bool Drag(MenuPage& page, ClientPoint from, int dx, int dy, Modifiers modifiers = kNone) {
  // True means that the press was accepted, not that the page changed: a release without a result,
  // or a move held back by the frame, still gives true.
  DragSession drag;
  if (!drag.Begin(page, from, modifiers).dragging) return false;
  std::optional<DragSession::Release> release = drag.End({from.x + dx, from.y + dy}, modifiers);
  if (release) ApplyDrag(page, release->start, release->dx, release->dy);
  return true;
}

TEST(EditCanvas, HitOrderIsLinksThenMenuButtonsThenLabelsWithCtrlAndShiftReachingBelow) {
  auto p = ProjectWithPages({{}});
  MenuPage& page = p->pages[0];
  // Label 0 under menu button 0, link button 1 over both.
  page.labelX[0] = 70, page.labelY[0] = 100, page.labelWidth[0] = 200, page.labelHeight[0] = 40;
  const ClientPoint point{100, 120};
  // Negative origins count back from the frame's right and bottom edges. The row ends at 720 - 590
  // = 130; links 50 wide with a gap of 10 then start at 80 and 20. Its bottom is at 480 - 350 =
  // 130.
  page.linkButtons.originX = -590;  // link 0 at page x 20, link 1 at 80
  page.linkButtons.originY = -350;  // page y 100
  // Makes sure that the link really covers the point, as the checks below depend on the overlap.
  ASSERT_TRUE(LinkButtonBox(page, 1).Contains(point));
  EXPECT_EQ(HitTest(page, point, kNone).kind, ItemKind::LinkButton);
  EXPECT_EQ(HitTest(page, point, kNone).index, 1);
  // Shift passes over the link and finds the menu button; Ctrl passes over both and finds the
  // label.
  EXPECT_EQ(HitTest(page, point, kShift).kind, ItemKind::MenuButton);
  EXPECT_EQ(HitTest(page, point, kCtrl).kind, ItemKind::Label);
  EXPECT_EQ(HitTest(page, {5, 5}, kNone).kind, ItemKind::None);
}

TEST(EditCanvas, HandlesLieInFivePixelBandsAndCorners) {
  // The right and bottom edges are exclusive, so 199 and 149 are the last pixels inside. The left
  // band is 100 to 104, which makes 105 the first pixel that moves the box.
  const ClientBox box{100, 100, 200, 150};
  struct Case {
    ClientPoint p;
    int handle;
  } cases[] = {
      {{150, 120}, kHandleMove},     {{100, 120}, kHandleLeft},       {{104, 120}, kHandleLeft},
      {{105, 120}, kHandleMove},     {{199, 120}, kHandleRight},      {{195, 120}, kHandleRight},
      {{150, 100}, kHandleTop},      {{150, 149}, kHandleBottom},     {{101, 101}, kHandleTopLeft},
      {{198, 101}, kHandleTopRight}, {{101, 148}, kHandleBottomLeft}, {{198, 148}, kHandleBottomRight},
  };
  for (const Case& c : cases) EXPECT_EQ(HandleAt(box, c.p), c.handle) << c.p.x << "," << c.p.y;
  // A box 6 x 4: the bands shrink to half the size.
  EXPECT_EQ(HandleAt({0, 0, 6, 4}, {2, 1}), kHandleTopLeft);
  // The bands are 3 wide and 2 high here. Columns 0 to 2 are left and 3 to 5 right, rows 0 and 1
  // top and the rest bottom, so no pixel is left over for a move.
  EXPECT_EQ(HandleAt({0, 0, 6, 4}, {3, 2}), kHandleBottomRight);
}

TEST(EditCanvas, OnlyMenuButtonsZeroOneAndTheLineLengthMayBeDragged) {
  auto p = ProjectWithPages({{}});
  MenuPage& page = p->pages[0];
  page.menuButtonCount = 7;  // 5 per column: two columns
  // A snapshot of the whole project, so that a refused press is shown to change no field at all.
  const std::string before = test::Bytes(*p);
  EXPECT_FALSE(Drag(page, Centre(MenuButtonBox(page, 2)), 10, 0));
  EXPECT_EQ(test::Bytes(*p), before);

  ASSERT_TRUE(Drag(page, Centre(MenuButtonBox(page, 0)), 10, 0));
  // Button 0 carries the grid's origin: 70 + 10.
  EXPECT_EQ(page.menuButtons.originX, 80);
  // The grid already touching the right edge stays.
  page.menuButtons.originX = 720 - 2 * 200 - 30;
  ASSERT_TRUE(Drag(page, Centre(MenuButtonBox(page, 0)), 10, 0));
  // Two columns of 200 and a gap of 30 fill 290 to 720, so the move is cut to nothing although the
  // press was accepted.
  EXPECT_EQ(page.menuButtons.originX, 290);

  // Button 1 is the next in its column: the vertical gap; button 5 opens
  // the next column: the horizontal gap. Their handles are move only.
  ASSERT_TRUE(Drag(page, Centre(MenuButtonBox(page, 1)), 0, 6));
  EXPECT_EQ(page.menuButtons.gapY, 16);
  const ClientBox fifth = MenuButtonBox(page, 5);
  // Pressed one pixel inside the corner, where a resizable item would give its top-left handle.
  // Here it still counts as a move: the gap goes from 30 to 10 and the width stays at 200.
  ASSERT_TRUE(Drag(page, {fifth.left + 1, fifth.top + 1}, -20, 0));
  EXPECT_EQ(page.menuButtons.gapX, 10);
  EXPECT_EQ(page.menuButtons.width, 200);

  page.menuButtons.horizontal = 1;  // rows of 5: button 1 sets the horizontal gap
  // Five buttons of 200 would not fit the 720 pixel frame. At 100 the row ends at 70 + 5 * 100 + 4
  // * 10 = 610, which leaves room to widen the gap without meeting the edge.
  page.menuButtons.width = 100;
  page.menuButtons.originX = 70;
  ASSERT_TRUE(Drag(page, Centre(MenuButtonBox(page, 1)), 7, 0));
  EXPECT_EQ(page.menuButtons.gapX, 17);
  // Button 5 now opens the second row, so it sets the vertical gap: 16 from the earlier drag, plus
  // 4.
  ASSERT_TRUE(Drag(page, Centre(MenuButtonBox(page, 5)), 0, 4));
  EXPECT_EQ(page.menuButtons.gapY, 20);
}

TEST(EditCanvas, LabelEdgesStopAtTheFrame) {
  auto p = ProjectWithPages({{}});
  MenuPage& page = p->pages[0];
  page.labelY[0] = 400;
  const ClientBox box = LabelBox(page, 0);
  // The last row inside the box is the bottom handle. The edge stops at 480, so the height becomes
  // 480 - 400 = 80 and not 100 more than before.
  ASSERT_TRUE(Drag(page, {Centre(box).x, box.bottom - 1}, 0, 100));
  EXPECT_EQ(page.labelHeight[0], 80);
  EXPECT_EQ(page.labelY[0], 400);
  // Past the left edge: the width grows by the distance, x stops at 0.
  ASSERT_TRUE(Drag(page, {box.left, Centre(box).y}, -100, 0));
  EXPECT_EQ(page.labelX[0], 0);
  // The right edge stays at 400 while the left one goes to 0.
  EXPECT_EQ(page.labelWidth[0], 400);
  // A move is limited to the frame.
  ASSERT_TRUE(Drag(page, Centre(LabelBox(page, 0)), 1000, -1000));
  // A label 400 wide can start at 720 - 400 = 320 at most; upwards the move stops at 0.
  EXPECT_EQ(page.labelX[0], 320);
  EXPECT_EQ(page.labelY[0], 0);
}

TEST(EditCanvas, OfThreeLinkButtonsTheFirstIsFixedTheSecondSetsTheGapAndTheLastMovesTheRow) {
  auto p = ProjectWithPages({{}});
  MenuPage& page = p->pages[0];
  page.linkButtonCount = 3;
  const std::string before = test::Bytes(*p);
  // The first link refuses the press, and the snapshot shows that nothing was written.
  EXPECT_FALSE(Drag(page, Centre(LinkButtonBox(page, 0)), -8, 0));
  EXPECT_EQ(test::Bytes(*p), before);
  ASSERT_TRUE(Drag(page, Centre(LinkButtonBox(page, 1)), -8, 0));
  // The row hangs from its right end, so pulling the second link 8 to the left widens the gap from
  // 10 to 18.
  EXPECT_EQ(page.linkButtons.gapX, 18);
  ASSERT_TRUE(Drag(page, Centre(LinkButtonBox(page, 2)), -20, -10));
  // From -80 and -30. The origin counts from the far edges, so moving left and up makes it more
  // negative.
  EXPECT_EQ(page.linkButtons.originX, -100);
  EXPECT_EQ(page.linkButtons.originY, -40);
  // Its left edge widens every button of the row.
  const ClientBox last = LinkButtonBox(page, 2);
  // Unlike the gap buttons of the menu grid, the last link has working edge handles: 10 to the
  // left turns a width of 50 into 60.
  ASSERT_TRUE(Drag(page, {last.left, Centre(last).y}, -10, 0));
  EXPECT_EQ(page.linkButtons.width, 60);
}

TEST(EditCanvas, RubberBandKeepsEachEdgeShortOfTheOpposite) {
  // The box is followed by the point of the press; the band moves by the distance from that point
  // to the pointer.
  const DragStart start{ItemKind::Label, 0, kHandleTopLeft, {100, 100, 200, 150}, {101, 101}};
  EXPECT_EQ(RubberBandOf(start, {111, 91}), (RubberBand{{110, 90, 200, 150}, true}));
  // The distance is 200 both ways. The left edge would come to 300 and the top to 300, but they
  // stop at the opposite edges, 200 and 150.
  EXPECT_EQ(RubberBandOf(start, {301, 301}), (RubberBand{{200, 150, 200, 150}, true}));
  const DragStart move{ItemKind::Label, 0, kHandleMove, {100, 100, 200, 150}, {150, 120}};
  // A move shifts all four edges by (-10, 10) and leaves the flag false, where the resizes above
  // have it true.
  EXPECT_EQ(RubberBandOf(move, {140, 130}), (RubberBand{{90, 110, 190, 160}, false}));
}

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture()
      : project_(ProjectWithPages({{}})),
        drives_(DriveMap::Load(home_.path(), home_.slash())),
        document_(*project_),
        editor_(document_, {}, 0, sink_, dialogs_, drives_) {}

  // The order of the members matters, as they are built from top to bottom: the drive map reads
  // the home folder, the document refers to the project, and the editor takes references to the
  // document, sink, dialogs and drives. Destruction runs the other way, so the editor goes first.
  TempFolder home_;
  std::unique_ptr<Project> project_;
  DriveMap drives_;
  Document document_;
  RecordingSink sink_;
  ScriptedDialogs dialogs_;
  MenuEditor editor_;
};

TEST_F(EditorFixture, AClickSelectsWithoutChangeAndWithCtrlAppliesAZeroMove) {
  const ClientPoint label = Centre(LabelBox(project_->pages[0], 0));
  int repaints = 0;
  QObject::connect(&editor_, &MenuEditor::repaintRequested, [&] { ++repaints; });
  // Clears the pending repaint level, so the level checked below comes from the click alone.
  editor_.Painted();
  ASSERT_TRUE(editor_.LeftButtonDown(label, kNone));
  // Two pixels off the press still counts as a click: the label is selected and stays where it is.
  editor_.LeftButtonUp({label.x + 2, label.y - 2}, kNone);
  EXPECT_EQ(editor_.selectedKind(), ItemKind::Label);
  EXPECT_EQ(editor_.selected(), 0);
  EXPECT_EQ(editor_.repaintLevel(), RepaintLevel::Nothing);
  EXPECT_FALSE(document_.CanUndo());

  ASSERT_TRUE(editor_.LeftButtonDown(label, kCtrl));
  editor_.LeftButtonUp(label, kCtrl);
  // With Ctrl the release is applied even at distance zero, which asks for a repaint. The page is
  // the same as before, so no undo step is made.
  EXPECT_EQ(editor_.repaintLevel(), RepaintLevel::BackgroundLayer);
  EXPECT_FALSE(document_.CanUndo());  // nothing changed
  EXPECT_GE(repaints, 2);

  // A refused button selects nothing.
  project_->pages[0].menuButtonCount = 3;
  EXPECT_FALSE(editor_.LeftButtonDown(Centre(MenuButtonBox(project_->pages[0], 2)), kNone));
  // The refused press also drops the label that was selected until now.
  EXPECT_EQ(editor_.selected(), -1);
}

TEST_F(EditorFixture, DoubleClickOpensTheItemsDialogOrThePageBackgroundOnTheCanvasOnly) {
  editor_.DoubleClick({400, 300}, kNone);
  // This point lies to the left of the page, so it opens nothing. That is why three double clicks
  // give two dialogs.
  editor_.DoubleClick({5, 300}, kNone);
  editor_.DoubleClick(Centre(MenuButtonBox(project_->pages[0], 0)), kNone);
  ASSERT_EQ(dialogs_.opened.size(), 2u);
  EXPECT_EQ(dialogs_.opened[0].kind, DialogKind::PageBackground);
  EXPECT_EQ(dialogs_.opened[0].title, "ページ背景設定");
  EXPECT_EQ(dialogs_.opened[1].kind, DialogKind::MenuButtons);
  EXPECT_EQ(dialogs_.opened[1].title, "メニューボタン1編集");
  EXPECT_FALSE(document_.CanUndo());  // both cancelled
}

TEST_F(EditorFixture, ContextMenusCarryTheirTextsAndNumbers) {
  MenuPage& page = project_->pages[0];
  // Label 2 is placed under menu button 0, so one point can ask for either menu: with Ctrl for the
  // label, without it for the button.
  page.labelCount = 3;
  page.labelX[2] = 70, page.labelY[2] = 100, page.labelWidth[2] = 200, page.labelHeight[2] = 40;  // under button 0
  const ClientPoint under = Centre(MenuButtonBox(page, 0));

  std::vector<MenuEntry> label = editor_.ContextMenuAt(under, kCtrl);
  ASSERT_EQ(label.size(), 15u);
  EXPECT_EQ(label[0].text, "ラベル3編集...");
  // The texts count from 1: index 2 is label 3, and adding offers the next number, 4.
  EXPECT_EQ(label[1].text, "ラベル4追加...");
  EXPECT_EQ(label[2].text, "ラベル3削除");
  EXPECT_TRUE(label[3].separator());
  EXPECT_EQ(label[14].text, "適正なアスペクト比に変更");
  EXPECT_EQ(label[14].command, EditCommand::LabelAspectFix);

  std::vector<MenuEntry> menu = editor_.ContextMenuAt(under, kNone);
  ASSERT_EQ(menu.size(), 13u);
  EXPECT_EQ(menu[1].text, "メニューボタン2追加...");
  EXPECT_EQ(menu[7].text, "コマンド設定...");

  std::vector<MenuEntry> link = editor_.ContextMenuAt(Centre(LinkButtonBox(page, 1)), kNone);
  ASSERT_EQ(link.size(), 5u);
  EXPECT_EQ(link[0].text, "リンクボタン2編集...");
  EXPECT_EQ(link[1].text, "リンクボタン3追加...");

  std::vector<MenuEntry> empty = editor_.ContextMenuAt({700, 20}, kNone);
  ASSERT_EQ(empty.size(), 9u);
  EXPECT_EQ(empty[4].text, "ページ背景設定...");
  EXPECT_TRUE(empty[5].separator());
  EXPECT_EQ(empty[8].text, "ラベル3編集...");
  // The text says 3 while `item` keeps the index from 0.
  EXPECT_EQ(empty[8].item, 2);

  // Beyond the right edge of the page there is no menu at all.
  EXPECT_TRUE(editor_.ContextMenuAt({740, 20}, kNone).empty());
  // The step label is the menu text without its trailing dots.
  EXPECT_EQ(StepLabelOf(label[0].text), "ラベル3編集");
}

TEST(EditCanvas, RepaintPlanRebuildsWhatEachLevelNeeds) {
  struct Case {
    RepaintLevel level;
    bool pictures;
    // The second and third flags are never both set in these rows. A BackgroundLayer repaint
    // without pictures gets the same plan as an Items repaint, and Nothing sets no flag.
    RepaintPlan plan;
  } cases[] = {
      {RepaintLevel::Everything, false, {true, true, false, true}},
      {RepaintLevel::BackgroundLayer, true, {false, true, false, true}},
      {RepaintLevel::BackgroundLayer, false, {false, false, true, true}},
      {RepaintLevel::Items, true, {false, false, true, true}},
      {RepaintLevel::Nothing, true, {false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanRepaint(c.level, c.pictures), c.plan) << static_cast<int>(c.level);
}

}  // namespace
}  // namespace brambling

namespace brambling {
namespace {

// Items painted over the saved background layer are what a full paint gives.
TEST(EditCanvas, AnItemsOnlyPaintMatchesAFullPaint) {
  TempFolder folder;
  std::optional<HostContext> host = HostContext::Create(folder.path());
  ASSERT_TRUE(host);
  auto p = ProjectWithPages({{}});
  p->pages[0].background = 0x305070;
  CanvasPainter painter(*host, nullptr);
  // Has to come first: the Items paint below works over the background layer that this full paint
  // leaves behind.
  painter.Paint(*p, 0, RepaintLevel::Everything);
  SetFieldText(p->slotText[MenuButtonSlot(*p, 0, 0)], "B");
  // The button moves after the full paint, so its old pixels must be gone from the Items paint for
  // the comparison to hold.
  p->pages[0].menuButtons.originX += 40;
  const PageRaster& items = painter.Paint(*p, 0, RepaintLevel::Items);
  EXPECT_TRUE(painter.lastPlan().restoreBackgroundLayer);
  // A second painter starts without a saved layer, so its picture owes nothing to the first one.
  CanvasPainter fresh(*host, nullptr);
  EXPECT_TRUE(items.data == fresh.Paint(*p, 0, RepaintLevel::Everything).data);
  // Copied because `items` refers to the painter's raster, which the next Paint may write to.
  // Comparing through the reference could then match trivially.
  const std::vector<uint8_t> shown = items.data;
  EXPECT_TRUE(painter.Paint(*p, 0, RepaintLevel::Nothing).data == shown);
}

}  // namespace
}  // namespace brambling
