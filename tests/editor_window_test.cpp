// The menu page editor as a user drives it: drags of labels, of the menu
// grid and its gaps and of the link row; clicks, Ctrl under a button; the
// rubber band over the last picture; double-clicks and context menus; the
// page buttons, flags and counter; dropped pictures; undo and redo; and,
// after every edit, a canvas equal to the renderer's raster of the page.
#include "ui/editor/menu_editor_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>

#include "edit/document.h"
#include "edit/page_geometry.h"
#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"
#include "render/appearance.h"
#include "render/page_renderer.h"
#include "support/edit_fixtures.h"
#include "support/ifo_dvdread.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/render_fixtures.h"
#include "support/temp_folder.h"
#include "support/widget_fixtures.h"
#include "ui/app/main_window.h"
#include "ui/editor/editor_canvas.h"

namespace brambling {
namespace {

using test::Find;
using test::MenuSpec;

ClientPoint Centre(const ClientBox& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
ClientPoint Moved(ClientPoint p, int dx, int dy) { return {p.x + dx, p.y + dy}; }
QPoint Local(ClientPoint p) { return {p.x - kCanvasLeft, p.y - kCanvasTop}; }

// Records every message; questions take the next answer (Yes when none is left).
class AnsweringSink : public MessageSink {
 public:
  MessageAnswer Show(const std::string&, MessageIcon, const std::string& text, MessageButtons buttons) override {
    texts.push_back(text);
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answers.empty()) return MessageAnswer::Yes;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<MessageAnswer> answers;
  std::vector<std::string> texts;
};

// The entries of the popup menu that opens next (separators as ""); the
// entry named choose is clicked, else the menu is closed with Esc.
QStringList* WhenPopupOpens(QStringList& entries, const QString& choose) {
  QTimer::singleShot(0, [&entries, choose] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ADD_FAILURE() << "no context menu open";
      return;
    }
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      entries << (action->isSeparator() ? QString() : action->text());
      if (!action->isSeparator() && action->text() == choose) chosen = action;
    }
    if (chosen)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    else
      QTest::keyClick(menu, Qt::Key_Escape);
  });
  return &entries;
}

// Runs act on the next modal window other than under once it is open
// (a dialog opened from a popup menu comes up only after the menu closed).
void WhenModalOpensOver(QWidget* under, std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != under) {
      poll->deleteLater();
      poll->stop();
      act(modal);
    } else if (started->elapsed() > 5000) {
      poll->deleteLater();
      poll->stop();
      ADD_FAILURE() << "no dialog opened";
    }
  });
  poll->start(5);
}

void LayOutPage(MenuPage& page);

class EditorWindowTest : public ::testing::Test {
 protected:
  EditorWindowTest() : host_(*HostContext::Create(home_.path())) { test::TestApplication(); }

  MenuEditorWindow& Open(std::initializer_list<MenuSpec> pages, int page = 0) {
    project_ = test::ProjectWithPages(pages);
    return Reopen(page);
  }
  MenuEditorWindow& Reopen(int page, std::string jpegModule = BRAMBLING_BL_EXT) {
    window_.reset();
    document_ = std::make_unique<Document>(*project_);
    MenuEditorWindowOptions options;
    options.messages = &sink_;
    options.dialogs = &dialogs_;
    options.jpegModulePath = std::move(jpegModule);
    options.run = &run_;
    window_ = std::make_unique<MenuEditorWindow>(nullptr, *document_, page, host_, options);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  // One page with the laid-out labels, menu and link buttons of LayOutPage.
  MenuEditorWindow& OpenLaidOutPage() {
    Open({{}});
    LayOutPage(project_->pages[0]);
    return Reopen(0);
  }

  EditorCanvas& Canvas() { return window_->canvas(); }
  MenuPage& Page() { return project_->pages[window_->editor().currentPage()]; }
  template <typename Control = QPushButton>
  Control* Control_(const char* name) {
    return Find<Control>(window_.get(), name);
  }
  void Click(const char* name) { QTest::mouseClick(Control_(name), Qt::LeftButton); }
  QString Text(const char* name) { return Control_<QLabel>(name)->text(); }

  void Drag(ClientPoint from, ClientPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(&Canvas(), Qt::LeftButton, modifiers, Local(from));
    QTest::mouseMove(&Canvas(), Local({(from.x + to.x) / 2, (from.y + to.y) / 2}));
    QTest::mouseMove(&Canvas(), Local(to));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, modifiers, Local(to));
  }
  QStringList ContextMenu(ClientPoint at, Qt::KeyboardModifiers modifiers = {}, const QString& choose = {}) {
    QStringList entries;
    WhenPopupOpens(entries, choose);
    QTest::mouseClick(&Canvas(), Qt::RightButton, modifiers, Local(at));
    return entries;
  }
  void Drop(const std::string& hostPath, ClientPoint at) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(hostPath))});
    QDragEnterEvent enter(QPoint(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &enter);
    QDropEvent drop(QPointF(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &drop);
  }

  // The renderer's disc raster of the current page.
  QImage RenderedPage() {
    PageRenderer renderer;
    PictureLoader loader(host_, window_->jpegModule());
    PageRaster raster;
    HighlightMask mask;
    EXPECT_EQ(renderer.RenderPageForDisc(*project_, window_->editor().currentPage(), loader, raster, mask), 0);
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) image.setPixel(x, y, 0xFF000000u | test::RgbAt(raster, x, y));
    return image;
  }
  // What the canvas shows, the selection outline left out: the ring of
  // pixels just outside the selected item's box, drawn over the picture.
  QImage Shown() {
    QImage shown = Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const std::optional<ClientBox> box = window_->editor().SelectionBox()) {
      const QRect ring = SelectionRing(*box);
      for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x)
          if ((x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom()) &&
              shown.rect().contains(x, y))
            shown.setPixel(x, y, Canvas().picture().pixel(x, y));
    }
    return shown;
  }
  // The outline's pixels in canvas coordinates.
  static QRect SelectionRing(const ClientBox& box) {
    return QRect(box.left - kCanvasLeft - 1, box.top - kCanvasTop - 1, std::max(1, box.width()) + 2,
                 std::max(1, box.height()) + 2);
  }
  ::testing::AssertionResult CanvasShowsThePage() { return SameImages(Shown(), RenderedPage()); }
  static ::testing::AssertionResult SameImages(const QImage& shown, const QImage& wanted) {
    if (shown.size() != wanted.size()) return ::testing::AssertionFailure() << "the canvas is not 720 x 480";
    int differing = 0;
    QPoint first;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (wanted.pixel(x, y) & 0xFFFFFF) && differing++ == 0) first = {x, y};
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at page (" << first.x() << ", "
                                         << first.y() << ")";
  }

  test::TempFolder home_;
  HostContext host_;
  std::unique_ptr<Project> project_;
  std::unique_ptr<Document> document_;
  AnsweringSink sink_;
  test::ScriptedDialogs dialogs_;
  BuildRun run_;
  std::unique_ptr<MenuEditorWindow> window_;
};

// A page with labels 0 and 1 right of the buttons, menu buttons 0..5 in
// two columns of three, and three link buttons.
void LayOutPage(MenuPage& page) {
  page.labelCount = 2;
  SetNewPageLabel(page, 1);
  page.labelX[0] = 520, page.labelY[0] = 20, page.labelWidth[0] = 150;
  page.labelX[1] = 520, page.labelY[1] = 200, page.labelWidth[1] = 150;
  page.menuButtonCount = 6;
  page.menuButtons.itemsPerLine = 3;
  page.linkButtonCount = 3;
}

TEST_F(EditorWindowTest, OpensOnThePageWithItsControlsAndTheCanvasAtTenTen) {
  Open({{}, {}, {TitleSet, 4, KindChapter}});
  EXPECT_EQ(Canvas().geometry(), QRect(10, 10, 720, 480));
  EXPECT_EQ(window_->windowTitle(), "タイトルメニューの編集   Page 1");
  EXPECT_EQ(Text("pageCounter"), "1／2");
  EXPECT_FALSE(Control_("pasteBeforeButton")->isEnabled());
  EXPECT_FALSE(Control_("pasteAfterButton")->isEnabled());
  EXPECT_FALSE(Control_("undoButton")->isEnabled());
  EXPECT_FALSE(Control_("redoButton")->isEnabled());
  EXPECT_TRUE(Control_<QCheckBox>("blindCheck")->isVisible());
  EXPECT_TRUE(Control_<QCheckBox>("firstPlayCheck")->isVisible());
  EXPECT_FALSE(Control_<QComboBox>("displayTimeCombo")->isEnabled());
  QComboBox* times = Control_<QComboBox>("displayTimeCombo");
  ASSERT_EQ(times->count(), 60);
  EXPECT_EQ(times->itemText(0), " 1");
  EXPECT_EQ(times->itemText(59), " 60");
  EXPECT_EQ(Text("displayTimeLabel"), "表示時間：");
  EXPECT_EQ(Text("secondsLabel"), "秒");
  EXPECT_TRUE(sink_.texts.empty());
  EXPECT_TRUE(CanvasShowsThePage());

  Click("nextPageButton");
  EXPECT_EQ(Text("pageCounter"), "2／2");
  EXPECT_EQ(window_->windowTitle(), "タイトルメニューの編集   Page 2");
  EXPECT_FALSE(Control_<QCheckBox>("blindCheck")->isVisible());
  Click("nextPageButton");  // the next page is another menu's
  EXPECT_EQ(Text("pageCounter"), "2／2");

  // A title-set menu: no First Play, the saved clipboard enables pasting.
  project_->clipboardFull = 1;
  Reopen(2);
  EXPECT_EQ(window_->windowTitle(), "チャプターメニューの編集   VTS 05   Page 1");
  for (const char* name : {"firstPlayCheck", "displayTimeLabel", "displayTimeCombo", "secondsLabel"})
    EXPECT_FALSE(Control_<QWidget>(name)->isVisible()) << name;
  EXPECT_FALSE(Control_<QCheckBox>("blindCheck")->isVisible());
  EXPECT_TRUE(Control_("pasteBeforeButton")->isEnabled());
  EXPECT_TRUE(CanvasShowsThePage());
}

TEST_F(EditorWindowTest, AJpegModuleThatDoesNotLoadIsReportedOnceAndPagesShowTheirColour) {
  Open({{}});
  Reopen(0, home_ / "bl_ext.so");
  EXPECT_EQ(sink_.texts, std::vector<std::string>{"bl_ext.soが見つかりません（またはロードできません）."});
  EXPECT_EQ(window_->jpegModule(), nullptr);
  EXPECT_TRUE(CanvasShowsThePage());

  // A real shared library without JpegToBmp.
  for (const char* library :
       {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6", "/lib64/libm.so.6"}) {
    if (!std::filesystem::exists(library)) continue;
    sink_.texts.clear();
    Reopen(0, library);
    EXPECT_EQ(sink_.texts, std::vector<std::string>{"DLLの形式が異常です."});
    EXPECT_EQ(window_->jpegModule(), nullptr);
    break;
  }
}

TEST_F(EditorWindowTest, MouseDragsMoveAndResizeLabelsTheGridItsGapsAndTheLinkRow) {
  struct Case {
    const char* what;
    std::function<ClientPoint(const MenuPage&)> from;
    int dx, dy;
    std::function<std::array<int, 2>(const MenuPage&)> fields;  // the two fields the drag changes
    std::array<int, 2> change;
    const char* step;
  };
  const Case cases[] = {
      {"label moved",
       [](const MenuPage& p) { return Centre(LabelBox(p, 1)); },
       30,
       20,
       [](const MenuPage& p) {
         return std::array{p.labelX[1], p.labelY[1]};
       },
       {30, 20},
       "ラベル2移動"},
      {"label resized at its bottom-right corner",
       [](const MenuPage& p) {
         return Moved({LabelBox(p, 0).right, LabelBox(p, 0).bottom}, -2, -2);
       },
       40,
       10,
       [](const MenuPage& p) {
         return std::array{p.labelWidth[0], p.labelHeight[0]};
       },
       {40, 10},
       "ラベル1サイズ変更"},
      {"grid moved by button 0",
       [](const MenuPage& p) { return Centre(MenuButtonBox(p, 0)); },
       10,
       6,
       [](const MenuPage& p) {
         return std::array{p.menuButtons.originX, p.menuButtons.originY};
       },
       {10, 6},
       "メニューボタン移動"},
      {"grid resized by button 0's right edge",
       [](const MenuPage& p) {
         return ClientPoint{MenuButtonBox(p, 0).right - 1, Centre(MenuButtonBox(p, 0)).y};
       },
       -20,
       0,
       [](const MenuPage& p) {
         return std::array{p.menuButtons.width, p.menuButtons.height};
       },
       {-20, 0},
       "メニューボタンサイズ変更"},
      {"gap along the column by button 1",
       [](const MenuPage& p) { return Centre(MenuButtonBox(p, 1)); },
       5,
       8,
       [](const MenuPage& p) {
         return std::array{p.menuButtons.gapX, p.menuButtons.gapY};
       },
       {0, 8},
       "メニューボタン間隔変更"},
      {"gap between columns by button L",
       [](const MenuPage& p) { return Centre(MenuButtonBox(p, 3)); },
       12,
       5,
       [](const MenuPage& p) {
         return std::array{p.menuButtons.gapX, p.menuButtons.gapY};
       },
       {12, 0},
       "メニューボタン間隔変更"},
      {"link row moved by the last button",
       [](const MenuPage& p) { return Centre(LinkButtonBox(p, 2)); },
       -20,
       -10,
       [](const MenuPage& p) {
         return std::array{p.linkButtons.originX, p.linkButtons.originY};
       },
       {-20, -10},
       "リンクボタン移動"},
      {"link gap by the button before the last",
       [](const MenuPage& p) { return Centre(LinkButtonBox(p, 1)); },
       -8,
       0,
       [](const MenuPage& p) {
         return std::array{p.linkButtons.gapX, 0};
       },
       {8, 0},
       "リンクボタン移動"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLaidOutPage();
    const std::array<int, 2> before = c.fields(Page());
    const ClientPoint from = c.from(Page());
    Drag(from, Moved(from, c.dx, c.dy));
    const std::array<int, 2> after = c.fields(Page());
    EXPECT_EQ(after[0] - before[0], c.change[0]);
    EXPECT_EQ(after[1] - before[1], c.change[1]);
    EXPECT_EQ(document_->UndoLabel(), c.step);
    EXPECT_TRUE(CanvasShowsThePage());
  }
}

TEST_F(EditorWindowTest, OtherButtonsRefuseAndAClickWithoutMovementChangesNothing) {
  OpenLaidOutPage();
  const std::string before = test::Bytes(*project_);
  const ClientPoint button2 = Centre(MenuButtonBox(Page(), 2));
  const ClientPoint link0 = Centre(LinkButtonBox(Page(), 0));
  Drag(button2, Moved(button2, 20, 20));
  Drag(link0, Moved(link0, -20, 0));
  const ClientPoint label = Centre(LabelBox(Page(), 1));
  Drag(label, Moved(label, 2, -2));
  EXPECT_EQ(test::Bytes(*project_), before);
  EXPECT_FALSE(document_->CanUndo());
  EXPECT_EQ(window_->editor().selectedKind(), ItemKind::Label);
  EXPECT_EQ(window_->editor().selected(), 1);

  // With Ctrl the same click is a move of (2, -2).
  Drag(label, Moved(label, 2, -2), Qt::ControlModifier);
  EXPECT_EQ(Page().labelX[1], 522);
  EXPECT_EQ(Page().labelY[1], 198);
  EXPECT_TRUE(CanvasShowsThePage());
}

TEST_F(EditorWindowTest, CtrlReachesTheLabelUnderAButton) {
  Open({{}});
  MenuPage& page = project_->pages[0];
  LayOutPage(page);
  const ClientBox button = MenuButtonBox(page, 0);
  page.labelX[1] = button.left - kCanvasLeft + 4, page.labelY[1] = button.top - kCanvasTop + 2;
  Reopen(0);
  const ClientPoint both = Moved({button.left, button.top}, 40, 10);
  const MenuButtonStyle grid = Page().menuButtons;
  EXPECT_EQ(ContextMenu(both, Qt::ControlModifier).front(), "ラベル2編集...");
  EXPECT_EQ(ContextMenu(both).front(), "メニューボタン1編集...");
  Drag(both, Moved(both, 0, 100), Qt::ControlModifier);
  EXPECT_EQ(Page().labelY[1], button.top - kCanvasTop + 2 + 100);
  EXPECT_EQ(Page().menuButtons.originY, grid.originY);
  EXPECT_TRUE(CanvasShowsThePage());
}

TEST_F(EditorWindowTest, TheRubberBandIsDrawnOverTheLastPictureWithoutRenderingThePage) {
  OpenLaidOutPage();
  const QImage picture = Shown();
  const int renders = Canvas().renders();
  const ClientBox box = LabelBox(Page(), 1);
  auto inverted = [&](const QImage& shown, ClientPoint p) {
    return (shown.pixel(Local(p)) & 0xFFFFFF) == (~picture.pixel(Local(p)) & 0xFFFFFF);
  };

  // Moving: a solid outline of the moved box.
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Local(Centre(box)));
  QTest::mouseMove(&Canvas(), Local(Moved(Centre(box), 30, 20)));
  QImage shown = Shown();
  for (ClientPoint p : {ClientPoint{box.left + 30, box.top + 20}, ClientPoint{box.left + 31, box.top + 20},
                        ClientPoint{box.right + 29, box.bottom + 19}, ClientPoint{box.left + 30, box.top + 35}})
    EXPECT_TRUE(inverted(shown, p)) << p.x << "," << p.y << " box " << box.left << "," << box.top;
  EXPECT_FALSE(inverted(shown, {box.left + 40, box.top + 30}));
  EXPECT_EQ(Canvas().renders(), renders);
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Local(Centre(box)));  // back where it began: a click
  EXPECT_TRUE(SameImages(Shown(), picture));

  // Resizing at the bottom edge: a dotted outline, every other pixel inverted.
  const ClientPoint edge{Centre(box).x, box.bottom - 1};
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Local(edge));
  QTest::mouseMove(&Canvas(), Local(Moved(edge, 0, 30)));
  shown = Shown();
  EXPECT_NE(inverted(shown, {box.left + 10, box.top}), inverted(shown, {box.left + 11, box.top}));
  EXPECT_NE(inverted(shown, {box.left + 10, box.bottom + 29}), inverted(shown, {box.left + 11, box.bottom + 29}));
  EXPECT_EQ(Canvas().renders(), renders);
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Local(Moved(edge, 0, 30)));
  EXPECT_EQ(Page().labelHeight[1], box.height() + 30);
  EXPECT_TRUE(CanvasShowsThePage());
  EXPECT_EQ(Canvas().renders(), renders + 1);
}

TEST_F(EditorWindowTest, DoubleClicksOpenTheItemDialogsOrThePageBackground) {
  OpenLaidOutPage();
  const ClientPoint points[] = {
      Centre(LabelBox(Page(), 1)), Centre(MenuButtonBox(Page(), 4)), Centre(LinkButtonBox(Page(), 0)), {700, 300}};
  for (ClientPoint p : points) QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, Local(p));
  ASSERT_EQ(dialogs_.opened.size(), 4u);
  EXPECT_EQ(dialogs_.opened[0].title, "ラベル2編集");
  EXPECT_EQ(dialogs_.opened[1].title, "メニューボタン5編集");
  EXPECT_EQ(dialogs_.opened[2].title, "リンクボタン1編集");
  EXPECT_EQ(dialogs_.opened[3].kind, DialogKind::PageBackground);
  EXPECT_FALSE(document_->CanUndo()) << "every dialog was cancelled";
}

TEST_F(EditorWindowTest, ContextMenusShowTheEntriesOfEachHitWithItsNumbers) {
  OpenLaidOutPage();
  const QString s;  // a separator
  EXPECT_EQ(ContextMenu(Centre(LabelBox(Page(), 1))),
            (QStringList{"ラベル2編集...", "ラベル3追加...", "ラベル2削除", s, "整列（全ラベル）",
                         "メニューボタン下へ移動（画像付きラベル）", s, "同一属性化（全ラベル）",
                         "同一属性化（画像有無で対象区別）", s, "テキストの流し込み（画像有無で対象区別）...",
                         "テキストの流し込み（ラベル１個のみ）...", "ラベル名称削除（画像有無で対象区別）", s,
                         "適正なアスペクト比に変更"}));
  EXPECT_EQ(ContextMenu(Centre(MenuButtonBox(Page(), 2))),
            (QStringList{"メニューボタン3編集...", "メニューボタン4追加...", "メニューボタン3削除", s,
                         "メニューボタン複数個追加...", "メニューボタン複数個削除...", s, "コマンド設定...", s,
                         "テキストの流し込み...", "全ボタン名称削除", s, "適正なアスペクト比に変更"}));
  EXPECT_EQ(ContextMenu(Centre(LinkButtonBox(Page(), 1))),
            (QStringList{"リンクボタン2編集...", "リンクボタン3追加...", "リンクボタン2削除", s, "コマンド設定..."}));
  EXPECT_EQ(ContextMenu({700, 300}), (QStringList{"ラベル追加...", "メニューボタン追加...", "リンクボタン追加...", s,
                                                  "ページ背景設定...", s, "ラベル1編集...", "ラベル2編集..."}));

  // An entry runs its operation: the label goes after its question.
  ContextMenu(Centre(LabelBox(Page(), 0)), {}, "ラベル1削除");
  EXPECT_EQ(sink_.texts.back(), "ラベル1を削除しますか？");
  EXPECT_EQ(Page().labelCount, 1);
  EXPECT_EQ(document_->UndoLabel(), "ラベル1削除");
  EXPECT_TRUE(CanvasShowsThePage());
  // The page menu's label entry edits that label.
  ContextMenu({700, 300}, {}, "ラベル1編集...");
  ASSERT_FALSE(dialogs_.opened.empty());
  EXPECT_EQ(dialogs_.opened.back().title, "ラベル1編集");
}

TEST_F(EditorWindowTest, ADroppedBmpGoesToTheLabelUnderItOrAfterTheQuestionToTheBackground) {
  test::WriteSolidBmp(home_ / "PHOTO.BMP", 64, 48, 0xC03020);
  const std::string dos = test::ZDrive(home_ / "PHOTO.BMP");
  struct Case {
    const char* what;
    bool onLabel;
    MessageAnswer answer;
    bool labelPicture, backgroundPicture;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"on label 2", true, MessageAnswer::Yes, true, false, {}},
      {"on the empty canvas, Yes", false, MessageAnswer::Yes, false, true, {"ページ背景を置き換えますか？"}},
      {"on the empty canvas, No", false, MessageAnswer::No, false, false, {"ページ背景を置き換えますか？"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLaidOutPage();
    sink_.texts.clear();
    sink_.answers = {c.answer};
    Drop(home_ / "PHOTO.BMP", c.onLabel ? Centre(LabelBox(Page(), 1)) : ClientPoint{700, 300});
    EXPECT_EQ(sink_.texts, c.texts);
    EXPECT_EQ(UsesPicture(Page().labelBackColour[1]), c.labelPicture);
    EXPECT_EQ(UsesPicture(Page().background), c.backgroundPicture);
    if (c.labelPicture) {
      EXPECT_EQ(FieldText(project_->slotPath[LabelSlot(*project_, 0, 1)]), dos);
    }
    if (c.backgroundPicture) {
      EXPECT_EQ(FieldText(Page().backgroundPath), dos);
    }
    EXPECT_TRUE(CanvasShowsThePage());
  }

  // While a build runs, and for a file that is not a picture, nothing happens.
  const std::string before = test::Bytes(*project_);
  run_.running = 1;
  Drop(home_ / "PHOTO.BMP", Centre(LabelBox(Page(), 0)));
  run_.running = 0;
  test::WriteFile(home_ / "PHOTO.JPEG", "not looked at");
  Drop(home_ / "PHOTO.JPEG", Centre(LabelBox(Page(), 0)));
  EXPECT_EQ(test::Bytes(*project_), before);
}

TEST_F(EditorWindowTest, TheCanvasIsWhatBramblingRenderWrites) {
  test::WriteSolidBmp(home_ / "PHOTO.BMP", 64, 48, 0x2080C0);
  OpenLaidOutPage();
  Drop(home_ / "PHOTO.BMP", Centre(LabelBox(Page(), 0)));
  const ClientPoint corner{LabelBox(Page(), 0).right - 1, LabelBox(Page(), 0).bottom - 1};
  Drag(corner, Moved(corner, 60, 40));
  ASSERT_EQ(WriteProjectFile(*project_, home_ / "page.prj"), 0);
  const test::CommandResult render = test::RunCommand(
      test::ShellQuote(BRAMBLING_EXE) + " render " + test::ShellQuote(home_ / "page.prj") + " --page 1 --out " +
      test::ShellQuote(home_ / "page.png") + " --home " + test::ShellQuote(home_.path()));
  ASSERT_EQ(render.exitCode, 0) << render.err;
  EXPECT_TRUE(
      SameImages(Shown(), QImage(QString::fromStdString(home_ / "page.png")).convertToFormat(QImage::Format_RGB32)));
}

TEST_F(EditorWindowTest, UndoAndRedoOfADragByButtonsAndKeys) {
  OpenLaidOutPage();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const std::string before = test::Bytes(*project_);
  const ClientPoint label = Centre(LabelBox(Page(), 1));
  Drag(label, Moved(label, -50, 30));
  const std::string after = test::Bytes(*project_);
  ASSERT_TRUE(after != before);
  EXPECT_TRUE(Control_("undoButton")->isEnabled());
  EXPECT_EQ(Control_("undoButton")->toolTip(), "元に戻す：ラベル2移動 (Ctrl+Z)");

  struct Step {
    const char* what;
    std::function<void()> act;
    const std::string& bytes;
  };
  const Step steps[] = {
      {"Ctrl+Z", [&] { QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier); }, before},
      {"Ctrl+Shift+Z", [&] { QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
       after},
      {"元に戻す", [&] { Click("undoButton"); }, before},
      {"Ctrl+Y", [&] { QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier); }, after},
      {"Ctrl+Z again", [&] { QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier); }, before},
      {"やり直し", [&] { Click("redoButton"); }, after},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_TRUE(test::Bytes(*project_) == s.bytes);
    const bool undone = &s.bytes == &before;
    EXPECT_EQ(Control_("undoButton")->isEnabled(), !undone);
    EXPECT_EQ(Control_("redoButton")->isEnabled(), undone);
    if (undone) {
      EXPECT_EQ(Control_("redoButton")->toolTip(), "やり直し：ラベル2移動 (Ctrl+Shift+Z)");
    }
    EXPECT_TRUE(CanvasShowsThePage());
  }
}

TEST_F(EditorWindowTest, PageButtonsStepCopyPasteAddAndDeletePages) {
  Open({{}});
  Click("newPageButton");
  EXPECT_EQ(sink_.texts.back(), "新規にページを作成しますか？");
  EXPECT_EQ(Text("pageCounter"), "2／2");
  EXPECT_EQ(window_->windowTitle(), "タイトルメニューの編集   Page 2");
  Click("previousPageButton");
  EXPECT_EQ(Text("pageCounter"), "1／2");
  Click("copyPageButton");
  EXPECT_TRUE(Control_("pasteAfterButton")->isEnabled());
  Click("pasteAfterButton");
  EXPECT_EQ(Text("pageCounter"), "2／3");
  EXPECT_EQ(project_->pageCount, 3);
  EXPECT_TRUE(CanvasShowsThePage());

  // First Play and its display time.
  Control_<QCheckBox>("firstPlayCheck")->click();
  EXPECT_LT(Page().firstPlay, 0) << "bit 31";
  QComboBox* times = Control_<QComboBox>("displayTimeCombo");
  ASSERT_TRUE(times->isEnabled());
  times->setCurrentIndex(4);
  emit times->activated(4);
  EXPECT_EQ(Page().firstPlay & 0xFF, 4);
  Click("nextPageButton");
  EXPECT_FALSE(Control_<QCheckBox>("firstPlayCheck")->isChecked());
  Click("previousPageButton");
  EXPECT_TRUE(Control_<QCheckBox>("firstPlayCheck")->isChecked());
  EXPECT_EQ(times->currentText(), " 5");

  // The blind box on the first page only.
  Click("previousPageButton");
  Control_<QCheckBox>("blindCheck")->click();
  EXPECT_EQ(Page().blind, 1);

  sink_.answers = {MessageAnswer::No};
  Click("deletePageButton");
  EXPECT_EQ(sink_.texts.back(), "このページを削除してよいですか？");
  EXPECT_EQ(project_->pageCount, 3);
  Click("deletePageButton");
  EXPECT_EQ(project_->pageCount, 2);
  EXPECT_EQ(Text("pageCounter"), "1／2");
  EXPECT_TRUE(CanvasShowsThePage());
  Click("cutPageButton");
  EXPECT_EQ(sink_.texts.back(), "このページを削除してよいですか（内容はCLIP BOARDに保存）？");
  EXPECT_EQ(project_->pageCount, 1);
  EXPECT_TRUE(window_->isVisible());
  Click("deletePageButton");  // the last page of the menu: the editor closes
  EXPECT_EQ(project_->pageCount, 0);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(EditorWindowTest, ReturnEscAndTheCloseBoxCloseTheEditor) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"戻る(&R)", [&] { Click("returnButton"); }},
      {"Alt+R",
       [&] {
         QTest::keyClick(window_->windowHandle(), Qt::Key_R, Qt::AltModifier);
         // A mnemonic clicks a moment later.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }));
       }},
      {"Esc", [&] { QTest::keyClick(window_.get(), Qt::Key_Escape); }},
      {"close box", [&] { window_->close(); }},
  };
  for (const auto& [what, close] : ways) {
    SCOPED_TRACE(what);
    Open({{}});
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(window_->editor().closed());
  }
}

// The editor's small habits: the clicked item outlined over the canvas,
// the arrow keys and Delete on it, Esc on a drag, tool tips, and the two
// flag boxes acting on a toggle that sends no click.
TEST_F(EditorWindowTest, TheClickedItemIsOutlinedOverTheCanvasAndNeverInItsPicture) {
  OpenLaidOutPage();
  EXPECT_FALSE(window_->editor().SelectionBox().has_value());
  const ClientBox label = LabelBox(Page(), 1);
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Local(Centre(label)));
  ASSERT_EQ(window_->editor().SelectionBox(), label);
  // The picture is the disc's page; the outline lies on the pixels around
  // the box, over the picture.
  EXPECT_TRUE(SameImages(Canvas().picture(), RenderedPage()));
  EXPECT_TRUE(CanvasShowsThePage());
  const QImage grabbed = Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect ring = SelectionRing(label);
  int outlined = 0;
  for (int x = ring.left(); x <= ring.right(); ++x)
    outlined += (grabbed.pixel(x, ring.top()) & 0xFFFFFF) != (Canvas().picture().pixel(x, ring.top()) & 0xFFFFFF);
  EXPECT_GT(outlined, ring.width() / 4);

  // The empty canvas selects nothing, and the outline goes.
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Local({400, 470}));
  EXPECT_FALSE(window_->editor().SelectionBox().has_value());
  EXPECT_TRUE(SameImages(Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32), RenderedPage()));
}

TEST_F(EditorWindowTest, ArrowKeysMoveTheSelectedItemAsADragOfThatDistanceWould) {
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int dx, dy;
  };
  const Case cases[] = {
      {"right by 1", Qt::Key_Right, {}, 1, 0},
      {"left by 1", Qt::Key_Left, {}, -1, 0},
      {"down by 10 with Shift", Qt::Key_Down, Qt::ShiftModifier, 0, 10},
      {"up by 10 with Shift, clamped at the top", Qt::Key_Up, Qt::ShiftModifier, 0, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({{}});
    LayOutPage(project_->pages[0]);
    project_->pages[0].labelY[0] = 4;  // near the top: the drag's clamp shows
    Reopen(0);
    const ClientBox box = LabelBox(Page(), 0);
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Local(Centre(box)));
    MenuPage wanted = Page();
    ApplyDrag(wanted, DragStart{ItemKind::Label, 0, kHandleMove, box, Centre(box)}, c.dx, c.dy);
    QTest::keyClick(&Canvas(), c.key, c.modifiers);
    EXPECT_EQ(Page().labelX[0], wanted.labelX[0]);
    EXPECT_EQ(Page().labelY[0], wanted.labelY[0]);
    EXPECT_EQ(window_->editor().SelectionBox(), LabelBox(Page(), 0));
    EXPECT_TRUE(CanvasShowsThePage());
    if (Page().labelY[0] != 4 || Page().labelX[0] != project_->pages[0].labelX[0]) {
      EXPECT_EQ(Control_("undoButton")->toolTip(), "元に戻す：ラベル1移動 (Ctrl+Z)");
    }
  }

  // Menu button 2 only follows the grid: the keys leave it where it is.
  OpenLaidOutPage();
  window_->editor().Select(ItemKind::MenuButton, 2);
  const std::string before = test::Bytes(*project_);
  QTest::keyClick(&Canvas(), Qt::Key_Right);
  EXPECT_TRUE(test::Bytes(*project_) == before);
}

TEST_F(EditorWindowTest, DeleteRunsTheSelectedItemsDeleteEntryWithItsQuestion) {
  OpenLaidOutPage();
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Local(Centre(LabelBox(Page(), 1))));
  sink_.answers = {MessageAnswer::No};
  QTest::keyClick(&Canvas(), Qt::Key_Delete);
  EXPECT_EQ(sink_.texts, std::vector<std::string>{"ラベル2を削除しますか？"});
  EXPECT_EQ(Page().labelCount, 2);
  EXPECT_EQ(window_->editor().SelectionBox(), LabelBox(Page(), 1));

  QTest::keyClick(&Canvas(), Qt::Key_Delete);  // Yes
  EXPECT_EQ(Page().labelCount, 1);
  EXPECT_FALSE(window_->editor().SelectionBox().has_value());
  EXPECT_TRUE(CanvasShowsThePage());
  // Nothing selected: Delete does nothing.
  sink_.texts.clear();
  QTest::keyClick(&Canvas(), Qt::Key_Delete);
  EXPECT_TRUE(sink_.texts.empty());
  // Another item deleted through its menu: the numbers move, so the
  // selection goes rather than naming another item.
  window_->editor().Select(ItemKind::MenuButton, 5);
  ASSERT_TRUE(window_->editor().SelectionBox().has_value());
  window_->editor().Run(EditCommand::DeleteMenuButton, 2);
  EXPECT_EQ(Page().menuButtonCount, 5);
  EXPECT_FALSE(window_->editor().SelectionBox().has_value());
}

TEST_F(EditorWindowTest, EscDuringADragCancelsTheDragOnly) {
  OpenLaidOutPage();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const std::string before = test::Bytes(*project_);
  const ClientPoint from = Centre(LabelBox(Page(), 1));
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Local(from));
  QTest::mouseMove(&Canvas(), Local(Moved(from, 20, 10)));
  QTest::mouseMove(&Canvas(), Local(Moved(from, 40, 20)));
  ASSERT_TRUE(window_->editor().rubberBand().has_value());
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->editor().closed());
  EXPECT_FALSE(window_->editor().rubberBand().has_value());
  QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Local(Moved(from, 40, 20)));
  EXPECT_TRUE(test::Bytes(*project_) == before);
  EXPECT_FALSE(Control_("undoButton")->isEnabled());
  EXPECT_TRUE(CanvasShowsThePage());
  QTest::keyClick(window_.get(), Qt::Key_Escape);  // no drag: the editor closes
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(EditorWindowTest, EveryButtonOfTheColumnAndTheRowHasATooltip) {
  Open({{}});
  const QList<QPushButton*> buttons = window_->findChildren<QPushButton*>();
  EXPECT_EQ(buttons.size(), 11);
  for (const QPushButton* button : buttons) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_FALSE(button->toolTip().isEmpty());
  }
  EXPECT_FALSE(Control_<QCheckBox>("blindCheck")->toolTip().isEmpty());
  EXPECT_FALSE(Control_<QCheckBox>("firstPlayCheck")->toolTip().isEmpty());
}

TEST_F(EditorWindowTest, TheFlagBoxesActOnAToggleThatSendsNoClick) {
  for (const char* name : {"blindCheck", "firstPlayCheck"}) {
    SCOPED_TRACE(name);
    Open({{}});
    QCheckBox* box = Control_<QCheckBox>(name);
    ASSERT_FALSE(box->isChecked());
    int clicks = 0;
    QObject::connect(box, &QCheckBox::clicked, [&clicks] { ++clicks; });
    // A screen reader's toggle action.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(box->isChecked());
    const MenuPage& page = project_->pages[0];
    if (std::string(name) == "blindCheck") {
      EXPECT_EQ(page.blind, 1);
    } else {
      EXPECT_NE(page.firstPlay, 0);
    }
    EXPECT_TRUE(Control_("undoButton")->isEnabled());
  }
}

// The main window over a new project in a program directory of its own,
// its messages answered Yes.
class EditorFromTheMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApplication();
    ApplyStartupDefaults(*project, host.programDirectory.dos.c_str());
    MainWindowOptions options;
    options.messages = &sink;
    options.jpegModulePath = BRAMBLING_BL_EXT;
    window = std::make_unique<MainWindow>(*project, host, options);
    window->show();
  }

  test::TempFolder home;
  const HostContext host = *HostContext::Create(home.path());
  std::unique_ptr<Project> project = NewZeroedProject();
  AnsweringSink sink;
  std::unique_ptr<MainWindow> window;
};

// Undo and redo belong to the open project, not to one opening of the
// editor; a project replaced as a whole starts a new history.
TEST_F(EditorFromTheMainWindow, UndoAndRedoOutlastTheEditorUntilTheProjectIsReplaced) {
  auto inEditor = [&](std::function<void(QWidget*)> act) {
    test::WhenModalOpens([act](QWidget* editor) {
      act(editor);
      QTest::mouseClick(Find<QPushButton>(editor, "returnButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(window.get(), "id154"), Qt::LeftButton);
  };
  inEditor([](QWidget* editor) { QTest::mouseClick(Find<QPushButton>(editor, "newPageButton"), Qt::LeftButton); });
  ASSERT_EQ(project->pageCount, 2);
  bool couldUndo = false;
  inEditor([&](QWidget* editor) {
    auto* undo = Find<QPushButton>(editor, "undoButton");
    couldUndo = undo->isEnabled();
    QTest::mouseClick(undo, Qt::LeftButton);
  });
  EXPECT_TRUE(couldUndo);
  EXPECT_EQ(project->pageCount, 1);
  bool couldRedo = false;
  inEditor([&](QWidget* editor) { couldRedo = Find<QPushButton>(editor, "redoButton")->isEnabled(); });
  EXPECT_TRUE(couldRedo);

  // "全初期化(&A)" (answered Yes) replaces the whole project: nothing to undo.
  QTest::mouseClick(Find<QPushButton>(window.get(), "id160"), Qt::LeftButton);
  bool anyHistory = true;
  inEditor([&](QWidget* editor) {
    anyHistory =
        Find<QPushButton>(editor, "undoButton")->isEnabled() || Find<QPushButton>(editor, "redoButton")->isEnabled();
  });
  EXPECT_FALSE(anyHistory);
}

// A user opens the title menu from the main window, adds a label through the
// page menu and its dialog, goes back and builds: the disc is the one the
// command line builds from the same project.
TEST_F(EditorFromTheMainWindow, OpenAMenuAddALabelGoBackAndBuild) {
  namespace fs = std::filesystem;

  QStringList entries;
  test::WhenModalOpens([&](QWidget* editor) {
    EXPECT_EQ(editor->windowTitle(), "タイトルメニューの編集   Page 1");
    auto* canvas = Find<QWidget>(editor, "canvas");
    WhenModalOpensOver(editor, [](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "ラベル2追加");
      QTest::mouseClick(Find<QPushButton>(dialog, "id1"), Qt::LeftButton);
    });
    WhenPopupOpens(entries, "ラベル追加...");
    QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(600, 300));
    EXPECT_EQ(project->pages[0].labelCount, 2);
    QTest::mouseClick(Find<QPushButton>(editor, "returnButton"), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(window.get(), "id154"), Qt::LeftButton);
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.front(), "ラベル追加...");
  EXPECT_EQ(Find<QLabel>(window.get(), "id1001")->text(), "1");
  ASSERT_EQ(project->pageCount, 1);
  ASSERT_EQ(project->pages[0].labelCount, 2);
  ASSERT_EQ(WriteProjectFile(*project, home / "menu.prj"), 0);

  Find<QLineEdit>(window.get(), "id114")->setText(QString::fromStdString(*host.drives.ToDos(home / "gui")));
  QTest::mouseClick(Find<QPushButton>(window.get(), "id112"), Qt::LeftButton);
  EXPECT_EQ(sink.texts.back(), "正常終了しました.");
  const test::CommandResult cli = test::RunCommand(
      test::ShellQuote(BRAMBLING_EXE) + " build " + test::ShellQuote(home / "menu.prj") + " --output " +
      test::ShellQuote(home / "cli") + " --yes --home " + test::ShellQuote(home.path()));
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(home / "cli")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(test::ReadText(entry.path().string()) == test::ReadText(home / "gui/" + name)) << name;
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(std::distance(fs::directory_iterator(home / "gui"), fs::directory_iterator())));
  EXPECT_TRUE(fs::exists(home / "gui/VIDEO_TS.VOB"));
  test::DvdReadFolder disc(home / "gui");
  ASSERT_TRUE(disc.opened());
  ASSERT_NE(disc.Ifo(0), nullptr);
  EXPECT_TRUE(disc.messages().empty());
}

}  // namespace
}  // namespace brambling
