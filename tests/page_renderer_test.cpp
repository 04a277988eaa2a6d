/*
 * Checks page pictures pixel by pixel: a zeroed project gets a few fields, is drawn into a raster
 * and a highlight mask, and the tests then count colours and compare edges. Project, raster and
 * mask are new for each test, but one renderer serves them all, so what LoadLabelImages leaves in
 * it outlives a test. Drawing goes in layers: page colour or background picture, then label
 * pictures, then labels and buttons. The picture tests also need a temporary folder and a loader,
 * with DOS paths in the project and host paths for writing the files.
 */
#include "render/page_renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "base/sjis.h"
#include "model/item_boxes.h"
#include "platform/host_paths.h"
#include "platform/text_rasteriser.h"
#include "render/appearance.h"
#include "support/render_fixtures.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::FindColour;
using test::PixelBounds;
using test::RgbAt;
using test::SetSlotText;

// The colour pages have after SetUpRenderProject. Tests expect it wherever no item has painted, so
// it must differ from the box and text colours they use.
constexpr uint32_t kPageColour = 0x000080;

// One renderer per test program: its surface and fonts are reused.
PageRenderer& Renderer() {
  // Made on the first call and deliberately not deleted, so it lives to the end of the process and
  // its destruction cannot clash with that of other statics.
  static PageRenderer* renderer = new PageRenderer;
  return *renderer;
}

// The googletest runner makes a new fixture object for each test, so changes to the project do not
// carry over. Tests draw page 0 unless they say otherwise.
class PageRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project = NewZeroedProject();
    test::SetUpRenderProject(*project);
    raster = std::make_unique<PageRaster>();
    mask = std::make_unique<HighlightMask>();
  }

  MenuPage& page() { return project->pages[0]; }

  // A page with nothing on it but what the test adds.
  void EmptyPage() {
    // Only the counts go to 0; the arrays and the button styles keep the fixture's values. A test
    // that raises a count again gets those values for the fields it does not set.
    page().labelCount = 0;
    page().menuButtonCount = 0;
    page().linkButtonCount = 0;
  }

  // One plain label: opaque, no decoration, no style.
  void PlainLabel(int i, ItemRect box, uint32_t back, uint32_t text, const char* cp932) {
    MenuPage& p = page();
    // The count only grows, so labels can be added in any order. Adding label 1 alone to an empty
    // page gives a count of 2, and label 0 then counts too, with whatever its fields hold.
    p.labelCount = std::max(p.labelCount, i + 1);
    p.labelX[i] = box.x;
    p.labelY[i] = box.y;
    p.labelWidth[i] = box.width;
    p.labelHeight[i] = box.height;
    p.labelFont[i] = 1;
    p.labelFontSize[i] = 28;
    p.labelLeftMargin[i] = 10;
    p.labelStyle[i] = 0;
    // Colours are stored signed, with the low 24 bits as the colour and the top bit as the mark
    // for a picture. A plain label needs that bit clear.
    p.labelBackColour[i] = static_cast<int32_t>(back);
    // 15 is the opaque end of the scale; at 0 the page shows through the box.
    p.labelBackTransparency[i] = 15;
    p.labelTextColour[i] = static_cast<int32_t>(text);
    p.labelDecoration[i] = 0;
    SetSlotText(*project, LabelSlot(*project, 0, i), cp932);
  }

  void Render() {
    // The page colour has to come first, because items are drawn over what the raster holds.
    // Clearing the mask lets a test call Render twice without the ones of the first pass showing
    // up in the second.
    PageRenderer::FillPageColour(*project, 0, *raster);
    mask->Clear();
    Renderer().RenderPageItems(*project, 0, *raster, *mask);
  }

  // Colours found inside a box.
  std::set<uint32_t> ColoursIn(ItemRect box) const {
    // Comparing with a set checks two things at once: no stray colour is in the box, and each
    // expected colour occurs at least once. The boxes passed here lie wholly inside the frame.
    std::set<uint32_t> colours;
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x) colours.insert(RgbAt(*raster, x, y));
    return colours;
  }

  std::unique_ptr<Project> project;
  std::unique_ptr<PageRaster> raster;
  std::unique_ptr<HighlightMask> mask;
};

// The first four names go from index to built-in name to family, so both tables must agree. A name
// that is not built in comes back unchanged.
TEST(FontFaces, BuiltInNamesMapToTheIpaFaces) {
  EXPECT_EQ(FontFamilyFor(BuiltInFontName(0)), "IPAMincho");
  EXPECT_EQ(FontFamilyFor(BuiltInFontName(1)), "IPAGothic");
  EXPECT_EQ(FontFamilyFor(BuiltInFontName(2)), "IPAPMincho");
  EXPECT_EQ(FontFamilyFor(BuiltInFontName(3)), "IPAPGothic");
  EXPECT_EQ(FontFamilyFor("DejaVu Sans"), "DejaVu Sans");
}

TEST_F(PageRendererTest, FillPageColourIgnoresTheFlagBits) {
  // Bit 31 is set on top of colour 0x123456. Only the low 24 bits may reach the raster, whose
  // bytes run blue, green, red: 0x56, 0x34, 0x12.
  page().background = static_cast<int32_t>(0x80123456u);
  PageRenderer::FillPageColour(*project, 0, *raster);
  EXPECT_EQ(raster->data[0], 0x56);  // blue, green, red
  EXPECT_EQ(raster->data[1], 0x34);
  EXPECT_EQ(raster->data[2], 0x12);
  EXPECT_EQ(FindColour(*raster, 0x123456).count, kFrameWidth * kFrameHeight);
}

TEST_F(PageRendererTest, TextPixelsHaveExactlyTheTextColour) {
  EmptyPage();
  const ItemRect box{100, 100, 300, 50};
  // The text is given as CP932 bytes, the encoding of the slots, so it does not depend on the
  // encoding of this source.
  PlainLabel(0, box, 0x336699, 0xF0F0F0, "ABC \x83\x65\x83\x58\x83\x67");  // "ABC テスト"
  Render();
  // No smoothing: the box holds its colour and the text colour, nothing between.
  EXPECT_EQ(ColoursIn(box), (std::set<uint32_t>{0x336699, 0xF0F0F0}));
  const PixelBounds text = FindColour(*raster, 0xF0F0F0);
  // Stops the test when hardly any text was drawn, since the edges checked below would then mean
  // nothing.
  ASSERT_GT(text.count, 100);
  // Left edge at x + margin (within the glyph's side bearing), one line
  // centred: top at y + (50 - 28) / 2 or lower.
  EXPECT_GE(text.left, 110);
  EXPECT_LE(text.left, 114);
  EXPECT_GE(text.top, 111);
  // The line starts at 111 and is 28 high; two more pixels are allowed, so the limit is 141.
  EXPECT_LE(text.bottom, 111 + 28 + 2);
  // The text is searched for in the whole frame, yet text and box colour together make exactly 300
  // * 50 = 15,000 pixels. With the page colour on all the others, no pixel of the frame is left
  // unexplained.
  EXPECT_EQ(FindColour(*raster, 0x336699).count + text.count, box.width * box.height);
  EXPECT_EQ(FindColour(*raster, kPageColour).count, kFrameWidth * kFrameHeight - box.width * box.height);
}

TEST_F(PageRendererTest, LinesStackAtTheFontSizeAndAreClippedToTheBox) {
  EmptyPage();
  // Three lines of size 30 in a box 60 high: the centring offset is
  // negative and raised to 0, and the third line falls below the box.
  PlainLabel(0, {100, 100, 300, 60}, 0x336699, 0xF0F0F0, "H//H//H");
  // Has to follow PlainLabel, which writes size 28.
  page().labelFontSize[0] = 30;
  PlainLabel(1, {100, 200, 300, 200}, 0x336699, 0xF0F0F0, "H//H//H");
  page().labelFontSize[1] = 30;
  Render();
  // The search areas leave out their right and bottom edges, so rows 100 to 129 and 130 to 159
  // each hold one line and share no row.
  const PixelBounds first = FindColour(*raster, 0xF0F0F0, 100, 100, 400, 130);
  const PixelBounds second = FindColour(*raster, 0xF0F0F0, 100, 130, 400, 160);
  EXPECT_GT(first.count, 0);
  EXPECT_GT(second.count, 0);
  // Both lines are the same letter, so their tops differ by the line pitch alone, which is the
  // font size with no extra spacing.
  EXPECT_EQ(second.top - first.top, 30);
  // The third line would start at 100 + 2 * 30 = 160, the first row below the box. The gap down to
  // the second label at 200 must hold no text.
  EXPECT_EQ(FindColour(*raster, 0xF0F0F0, 100, 160, 400, 200).count, 0);
  // The same three lines in a box 200 high: all three, starting 55 lower.
  const PixelBounds tall = FindColour(*raster, 0xF0F0F0, 100, 200, 400, 400);
  EXPECT_EQ(tall.top - 200, first.top - 100 + (200 - 90) / 2);
  // The span of all three lines is that of the first two plus one more pitch of 30.
  EXPECT_EQ(tall.bottom - tall.top, second.bottom - first.top + 30);
}

// Two labels with the same text and the same x differ only in style and in y, by 100. The first
// pass of the bold text keeps the left edge, and the second pass moves the right edge by 1.
TEST_F(PageRendererTest, BoldDrawsTheTextAgainOnePixelRight) {
  EmptyPage();
  PlainLabel(0, {100, 100, 300, 50}, 0x336699, 0xF0F0F0, "Il");
  PlainLabel(1, {100, 200, 300, 50}, 0x336699, 0xF0F0F0, "Il");
  page().labelStyle[1] = kStyleBold;
  Render();
  const PixelBounds plain = FindColour(*raster, 0xF0F0F0, 0, 100, 720, 150);
  const PixelBounds bold = FindColour(*raster, 0xF0F0F0, 0, 200, 720, 250);
  EXPECT_EQ(bold.left, plain.left);
  EXPECT_EQ(bold.right, plain.right + 1);
  EXPECT_EQ(bold.top - 200, plain.top - 100);
  EXPECT_GT(bold.count, plain.count);
}

TEST_F(PageRendererTest, ShadowFollowsTheIndividualButtonSize) {
  // Common size 20, individual size 40: the shadow is 40 / 10 = 4 pixels
  // right of and below the text.
  EmptyPage();
  page().menuButtonCount = 1;
  MenuButtonStyle& s = page().menuButtons;
  s.originX = 100;
  s.originY = 100;
  s.width = 300;
  s.height = 80;
  s.fontSize = 20;
  s.style = kStyleShadow;
  s.decoration = 0;
  s.backTransparency = 15;
  s.backColour = 0x336699;
  // The slot's own size wins over the size in the common style. Taken from the common 20, the
  // shadow would be only 2 pixels away.
  project->slotFontSize[MenuButtonSlot(*project, 0, 0)] = 40;
  SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "Mg");
  Render();
  const PixelBounds text = FindColour(*raster, 0xF0F0F0);
  const PixelBounds shadow = FindColour(*raster, kShadowColour);
  ASSERT_GT(text.count, 0);
  ASSERT_GT(shadow.count, 0);
  // Right and bottom edges are compared because the last 4 columns and rows of the shadow lie
  // beyond the text. Its left and top edges may be hidden where the two overlap.
  EXPECT_EQ(shadow.right - text.right, 4);
  EXPECT_EQ(shadow.bottom - text.bottom, 4);
  EXPECT_GT(text.bottom - text.top, 25);  // drawn at 40, not 20
  // Exactly three colours means that the shadow is drawn solid and not mixed with the box.
  EXPECT_EQ(ColoursIn({100, 100, 300, 80}), (std::set<uint32_t>{0x336699, 0xF0F0F0, kShadowColour}));
}

TEST_F(PageRendererTest, TransparentBoxLeavesTheBackgroundButTheText) {
  EmptyPage();
  const ItemRect box{50, 50, 300, 50};
  PlainLabel(0, box, 0xFF0000, 0xF0F0F0, "Text");
  // Level 0 must remove the box colour 0xFF0000 entirely, while the text stays fully opaque.
  page().labelBackTransparency[0] = 0;
  Render();
  EXPECT_EQ(ColoursIn(box), (std::set<uint32_t>{kPageColour, 0xF0F0F0}));
}

TEST_F(PageRendererTest, MaskIsTheButtonBoxOrItsTextPixels) {
  EmptyPage();
  page().menuButtonCount = 2;
  MenuButtonStyle& s = page().menuButtons;
  // The last loop takes each pixel in the text colour for text, so a frame in that colour would be
  // counted wrongly.
  s.decoration = 0x100F3;  // light frame: never the text colour
  SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "One");
  SetSlotText(*project, MenuButtonSlot(*project, 0, 1), "Two");
  page().linkButtonCount = 1;
  SetSlotText(*project, LinkButtonSlot(*project, 0, 0), "<");

  Render();  // whole-box highlight
  // The mask holds 0 or 1, so the sum is the number of highlighted pixels. It equals the three
  // areas added up only if the boxes do not overlap and nothing outside them is set.
  int ones = 0;
  for (uint8_t m : mask->data) ones += m;
  const ItemRect b0 = MenuButtonRect(page(), 0), b1 = MenuButtonRect(page(), 1), l0 = LinkButtonRect(page(), 0);
  EXPECT_EQ(ones, b0.width * b0.height + b1.width * b1.height + l0.width * l0.height);
  // The corners fix the limits: the first pixel of a box is in, the one to its left is out, and
  // the last one at x + width - 1 is in.
  EXPECT_EQ(mask->At(b0.x, b0.y), 1);
  EXPECT_EQ(mask->At(b0.x - 1, b0.y), 0);
  EXPECT_EQ(mask->At(l0.x + l0.width - 1, l0.y + l0.height - 1), 1);

  // The highlight mode is a bit in the select colour field. As s refers to the page's own style,
  // the next Render sees the change, and it applies to both menu buttons.
  s.selectColour |= static_cast<int32_t>(kHighlightModeFlag);  // text only, menu buttons
  Render();
  // In text mode the mask must follow the drawn picture exactly: 1 where the pixel has the text
  // colour, 0 on the rest of the button.
  for (const ItemRect& b : {b0, b1})
    for (int y = b.y; y < b.y + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x)
        ASSERT_EQ(mask->At(x, y), RgbAt(*raster, x, y) == 0xF0F0F0 ? 1 : 0) << x << "," << y;
  EXPECT_EQ(mask->At(l0.x, l0.y), 1);  // link buttons keep their own mode
}

TEST_F(PageRendererTest, LaterPhasesCoverEarlierOnes) {
  EmptyPage();
  // The label covers x 60 to 459 and y 90 to 189, so it reaches past the button on the left and at
  // the top. With empty texts and no button frame, a single pixel tells which box is on top.
  PlainLabel(0, {60, 90, 400, 100}, 0x112233, 0xF0F0F0, "");
  page().menuButtonCount = 1;
  page().menuButtons.decoration = 0;
  SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "");
  Render();
  EXPECT_EQ(RgbAt(*raster, 61, 91), 0x112233u);
  EXPECT_EQ(RgbAt(*raster, 80, 110), 0x4080C0u);  // menu button 0 at (70, 100) over the label
}

TEST_F(PageRendererTest, ButtonsAreCutAtTheFrameEdge) {
  EmptyPage();
  page().menuButtonCount = 1;
  MenuButtonStyle& s = page().menuButtons;
  // The box would run to x 799 and y 499. Only 20 columns and 20 rows of it lie inside the 720 by
  // 480 frame.
  s.originX = 700;
  s.originY = 460;
  s.width = 100;
  s.height = 40;
  s.decoration = 0;
  SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "WWWWWWWW");
  Render();
  EXPECT_EQ(RgbAt(*raster, 719, 461), 0x4080C0u);  // above the text
  // Rows follow one another in memory, so without the cut, column 720 of row 460 would land at the
  // start of row 461.
  EXPECT_EQ(RgbAt(*raster, 0, 461), kPageColour);  // nothing wraps into the next row
  EXPECT_EQ(FindColour(*raster, kPageColour, 0, 0, 700, 480).count, 700 * 480);
  // The mask is cut at the same edges, and its last pixel still belongs to the button.
  EXPECT_EQ(mask->At(719, 479), 1);
}

TEST_F(PageRendererTest, ItemsOnlyRepaintFromTheBackgroundLayerIsTheSamePicture) {
  SetSlotText(*project, LabelSlot(*project, 0, 0), "\x83\x81\x83\x6a\x83\x85\x81\x5b");  // メニュー
  SetSlotText(*project, MenuButtonSlot(*project, 0, 0), "Play");
  Render();
  // A copy of the finished picture, since the raster is overwritten below.
  const std::vector<uint8_t> full = raster->data;
  PageRaster layer;
  PageRenderer::FillPageColour(*project, 0, layer);
  *raster = layer;
  // Draws the items on a saved background instead of a new fill. The bytes can match only if the
  // items depend on nothing but the project and the layer beneath them.
  Renderer().RenderPageItems(*project, 0, *raster, *mask);
  EXPECT_EQ(raster->data, full);
}

// Label pictures, through the picture loader.
class LabelPictureTest : public PageRendererTest {
 protected:
  // The base SetUp runs first because it makes the project. If no host context comes back, the
  // assertion returns before the optional is dereferenced, and googletest skips the test body.
  void SetUp() override {
    PageRendererTest::SetUp();
    host = HostContext::Create(folder.path());
    ASSERT_TRUE(host.has_value());
    loader = std::make_unique<PictureLoader>(*host, nullptr);
  }

  // Call it after PlainLabel, which overwrites the background colour and with it the picture bit.
  // The path is stored in DOS form, although the tests write the file through the host path.
  void UsePicture(int label, const std::string& file) {
    page().labelBackColour[label] = static_cast<int32_t>(0x80FF0000u);  // red box, but the picture is shown
    SetFieldText(project->slotPath[LabelSlot(*project, 0, label)], folder.DosPath() + "\\" + file);
  }

  // Members are destroyed in reverse order, so the loader goes before the host context it was
  // built from, and the folder goes last.
  test::TempFolder folder;
  std::optional<HostContext> host;
  std::unique_ptr<PictureLoader> loader;
};

TEST_F(LabelPictureTest, PictureShowsThroughItsInvisibleBoxWithTheFrameBrighter) {
  EmptyPage();
  PlainLabel(0, {100, 100, 80, 60}, 0, 0xF0F0F0, "");
  page().labelDecoration[0] = 0x10000;  // light frame
  test::WriteSolidBmp(folder.path() + "/pic.bmp", 80, 60, 0x205080);
  UsePicture(0, "pic.bmp");
  // Loading only fills the renderer's label images. They are pasted after the page colour, which
  // would cover them, and before the items, whose frame brightens the picture below it.
  Renderer().LoadLabelImages(*project, 0, *loader);
  ASSERT_TRUE(Renderer().labelImages().entry(0).present);
  PageRenderer::FillPageColour(*project, 0, *raster);
  Renderer().PasteLabelImages(*project, 0, *raster);
  mask->Clear();
  Renderer().RenderPageItems(*project, 0, *raster, *mask);
  EXPECT_EQ(RgbAt(*raster, 140, 130), 0x205080u);  // stored T 15 is ignored
  // The frame column is the picture there, 96 brighter (the loader may
  // darken the picture's outermost pixels by a little).
  const uint8_t* frame = raster->PixelAt(100, 130);
  EXPECT_GE(frame[0], 0x80 + 96 - 4);
  EXPECT_LE(frame[0], 0x80 + 96);
  EXPECT_EQ(RgbAt(*raster, 99, 130), kPageColour);
  EXPECT_EQ(RgbAt(*raster, 180, 130), kPageColour);
}

TEST_F(LabelPictureTest, MissingPicturesAndAFullPoolLeaveLabelsWithoutPictures) {
  EmptyPage();
  PlainLabel(0, {0, 0, 720, 480}, 0, 0xF0F0F0, "");
  PlainLabel(1, {0, 0, 720, 480}, 0, 0xF0F0F0, "");
  PlainLabel(2, {0, 0, 10, 10}, 0, 0xF0F0F0, "");
  test::WriteSolidBmp(folder.path() + "/big.bmp", 720, 480, 0x205080);
  // Labels are loaded in index order, so label 0 gets the room. A label left without a picture
  // does not stop the ones after it.
  UsePicture(0, "big.bmp");
  UsePicture(1, "big.bmp");  // the first picture took the whole pool
  UsePicture(2, "missing.bmp");
  Renderer().LoadLabelImages(*project, 0, *loader);
  EXPECT_TRUE(Renderer().labelImages().entry(0).present);
  EXPECT_FALSE(Renderer().labelImages().entry(1).present);
  EXPECT_FALSE(Renderer().labelImages().entry(2).present);
}

TEST_F(LabelPictureTest, DiscFormReportsTheBackgroundPictureCode) {
  page().background = static_cast<int32_t>(0x80000000u);
  SetFieldText(page().backgroundPath, folder.DosPath() + "\\none.bmp");
  // The background is marked as a picture whose file does not exist. The disc form hands that
  // result back to its caller.
  EXPECT_EQ(Renderer().RenderPageForDisc(*project, 0, *loader, *raster, *mask), kPictureMissing);
  // The editor form shows the page colour instead, silently.
  page().background = static_cast<int32_t>(0x80000000u | 0x00AB00);
  Renderer().LoadLabelImages(*project, 0, *loader);
  Renderer().PreparePageBackground(*project, 0, *loader, true, *raster);
  EXPECT_EQ(FindColour(*raster, 0x00AB00).count, kFrameWidth * kFrameHeight);
}

TEST_F(LabelPictureTest, EditorWithoutTheJpegModuleShowsNoPictures) {
  // The file exists and is a BMP, so the false passed below is what keeps the picture away, even
  // for a format other than JPEG.
  test::WriteSolidBmp(folder.path() + "/bg.bmp", 720, 480, 0x205080);
  page().background = static_cast<int32_t>(0x80000000u | 0x00AB00);
  SetFieldText(page().backgroundPath, folder.DosPath() + "\\bg.bmp");
  Renderer().LoadLabelImages(*project, 0, *loader);
  Renderer().PreparePageBackground(*project, 0, *loader, false, *raster);
  EXPECT_EQ(FindColour(*raster, 0x00AB00).count, kFrameWidth * kFrameHeight);
}

// Fields of a loaded project may hold anything; none may lead outside an
// array or the frame.
TEST_F(PageRendererTest, HostileFieldsAreClampedAtUse) {
  test::TempFolder folder;
  auto host = HostContext::Create(folder.path());
  ASSERT_TRUE(host.has_value());
  PictureLoader loader(*host, nullptr);
  // Each case is a name for the failure trace and a lambda without captures, which converts to a
  // plain function pointer and changes the project in place.
  struct Case {
    const char* name;
    void (*apply)(Project&);
  } cases[] = {
      {"font index",
       [](Project& p) {
         p.pages[0].labelFont[0] = 99;
         p.pages[0].menuButtons.font = -5;
         p.pages[0].linkButtons.font = INT_MAX;
       }},
      {"font sizes",
       [](Project& p) {
         p.pages[0].labelFontSize[0] = -10;
         p.pages[0].menuButtons.fontSize = 0;
         p.pages[0].linkButtons.fontSize = 100000;
       }},
      {"counts",
       [](Project& p) {
         // Counts above the 36 menu buttons, 4 link buttons and 16 labels a page has room for.
         p.pages[0].labelCount = 1000;
         p.pages[0].menuButtonCount = 1000;
         p.pages[0].linkButtonCount = INT_MAX;
       }},
      {"negative counts",
       [](Project& p) {
         p.pages[0].labelCount = -1;
         p.pages[0].menuButtonCount = INT_MIN;
         p.pages[0].linkButtonCount = -3;
       }},
      {"sizes",
       [](Project& p) {
         p.pages[0].labelWidth[0] = -300;
         p.pages[0].labelHeight[0] = INT_MAX;
         p.pages[0].menuButtons.width = INT_MIN;
         p.pages[0].menuButtons.height = -40;
         p.pages[0].linkButtons.width = INT_MAX;
         p.pages[0].linkButtons.gapX = INT_MAX;
       }},
      {"positions",
       [](Project& p) {
         p.pages[0].labelX[0] = INT_MAX;
         p.pages[0].labelY[0] = INT_MIN;
         p.pages[0].menuButtons.originX = INT_MIN;
         p.pages[0].menuButtons.gapY = INT_MAX;
         p.pages[0].menuButtons.itemsPerLine = 0;
         p.pages[0].linkButtons.originY = INT_MIN;
         p.pages[0].labelLeftMargin[0] = INT_MIN;
       }},
      {"colours and levels",
       [](Project& p) {
         // As a bit pattern, -1 sets the picture bit along with the colour, so this label also
         // asks for a picture.
         p.pages[0].labelBackColour[0] = -1;
         p.pages[0].labelBackTransparency[0] = 99;
         p.pages[0].menuButtons.backTransparency = -7;
         p.pages[0].menuButtons.textColour = -1;
         p.pages[0].labelDecoration[0] = -1;
         p.pages[0].menuButtons.decoration = 0x7FFFFFFF;
         p.pages[0].linkButtons.selectColour = -1;
         // Bit 31 is clear, so the page still has a colour background and the result stays
         // kPictureOk.
         p.pages[0].background = 0x7F123456;
       }},
      {"slot runs",
       [](Project& p) {
         // Pages before this one whose counts push its slots past the store.
         p.pages[1] = p.pages[0];
         // Page 1 begins where the slots of page 0 end, so this count alone would push its first
         // slot far beyond the store.
         p.pages[0].menuButtonCount = INT_MAX;
         p.pageCount = 2;
       }},
      {"title set",
       [](Project& p) {
         p.pages[0].domain = 7;
         p.pages[0].vtsIndex = INT_MAX;
       }},
      {"picture label",
       [](Project& p) {
         p.pages[0].labelBackColour[0] = static_cast<int32_t>(0x80000000u);
         p.pages[0].labelWidth[0] = INT_MAX;
         p.pages[0].labelHeight[0] = INT_MAX;
         p.overscanMargin = -1000;
         p.overscanMarginX = INT_MAX;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the project up again for each case. The full counts then use 16 + 4 + 36 = 56 slots on
    // page 0, and the loop below fills 60, so page 1 gets some text as well.
    test::SetUpRenderProject(*project);
    page().menuButtonCount = 36;
    page().linkButtonCount = 4;
    page().labelCount = 16;
    // One two-byte character, two line breaks and, at the end, a lead byte without its second
    // byte, so the text code must not read on past the end.
    for (int slot = 0; slot < 60; ++slot) SetSlotText(*project, slot, "\x83\x65//X//Y\x82");
    c.apply(*project);
    for (int pageIndex : {0, 1}) {
      EXPECT_EQ(Renderer().RenderPageForDisc(*project, pageIndex, loader, *raster, *mask), kPictureOk);
      EXPECT_EQ(raster->data.size(), RasterStride(kFrameWidth) * kFrameHeight);
    }
  }
  // Page indexes outside the store draw nothing: raster and mask keep
  // every byte.
  for (std::size_t i = 0; i < raster->data.size(); ++i) raster->data[i] = static_cast<uint8_t>(i * 7 + 3);
  for (std::size_t i = 0; i < mask->data.size(); ++i) mask->data[i] = static_cast<uint8_t>(i % 5);
  const PageRaster rasterBefore = *raster;
  const HighlightMask maskBefore = *mask;
  // One below the range, the first index past it, and the largest int, where adding 1 would
  // overflow.
  for (int pageIndex : {-1, kMaxPages, INT_MAX}) {
    SCOPED_TRACE(pageIndex);
    Renderer().RenderPageItems(*project, pageIndex, *raster, *mask);
    Renderer().LoadLabelImages(*project, pageIndex, loader);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole buffers.
    EXPECT_TRUE(raster->data == rasterBefore.data);
    EXPECT_TRUE(mask->data == maskBefore.data);
  }
}

}  // namespace
}  // namespace brambling
