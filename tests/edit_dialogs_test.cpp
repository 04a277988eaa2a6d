#include <gtest/gtest.h>

#include "edit/background_dialog_values.h"
#include "edit/button_dialog_values.h"
#include "edit/dialog_fields.h"
#include "edit/label_dialog_values.h"
#include "model/page_store.h"
#include "support/edit_fixtures.h"

namespace brambling {
namespace {

using test::Bytes;
using test::EditorBench;

TEST(EditDialogs, NumberAndColourFieldsFollowTheFieldConventions) {
  EXPECT_EQ(ColourWordOf({"300", "12abc", ""}), 0xFF0C00);
  EXPECT_EQ(ColourWordOf({" -5", "+7", "0x20"}), 0x000700);
  EXPECT_EQ(ColourFieldsOf(static_cast<int32_t>(0x81C0C080u)), (ColourFields{"192", "192", "128"}));
  EXPECT_TRUE(IsFullPath("C:\\A.JPG"));
  EXPECT_FALSE(IsFullPath("INPUT\\A.JPG"));
  EXPECT_FALSE(IsFullPath("C:A.JPG"));
}

TEST(EditDialogs, ListsMapEntriesToStoredValues) {
  const std::vector<std::string> sizes = FontSizeTexts();
  ASSERT_EQ(sizes.size(), 35u);
  EXPECT_EQ(sizes[4], "12");
  EXPECT_EQ(sizes[5], "14");
  EXPECT_EQ(sizes[34], "72");
  EXPECT_EQ(FontSizeEntryOf(13), 0);
  EXPECT_EQ(IndividualSizeTexts()[0], "無効");
  EXPECT_EQ(IndividualSizeAt(IndividualSizeEntryOf(28)), 28);
  EXPECT_EQ(TransparencyTexts().front(), " 透過");
  EXPECT_EQ(TransparencyTexts().back(), " 不透過");
  EXPECT_EQ(ForcedSelectValueAt(2), 257);
  EXPECT_EQ(ForcedSelectTexts()[ForcedSelectEntryOf(7)], "7");
  EXPECT_EQ(ForcedSelectEntryOf(256), 1);
  EXPECT_EQ(ForcedSelectEntryOf(999), 0);

  AppearanceFields f;
  f.decorationKind = kDecorationEmphasis3D;
  f.emphasisWidthEntry = 3;
  f.frameKindEntry = 2;
  f.style = {true, false, true, false};
  EXPECT_TRUE(f.EmphasisWidthEnabled());
  EXPECT_FALSE(f.FrameKindEnabled());
  const AppearanceWords w = AppearanceWordsOf(f);
  EXPECT_EQ(w.decoration, 5 * 65536 + 3 + 32);
  EXPECT_EQ(w.style, 5);
}

TEST(EditDialogs, TheLabelBoxIsClampedWithTheChosenSizeAndTheMarginToTheWidth) {
  EditorBench b({{}});
  LabelDialogValues v = LabelValuesOf(*b.project, 0, 0);
  EXPECT_EQ(v.width, "300");
  EXPECT_EQ(FontSizeAt(v.appearance.fontSizeEntry), 28);
  v.width = "5";
  ASSERT_EQ(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink), RepaintLevel::BackgroundLayer);
  EXPECT_EQ(b.page().labelWidth[0], 14);
  v.width = "300";
  v.appearance.leftMargin = "500";
  ASSERT_TRUE(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink));
  EXPECT_EQ(b.page().labelLeftMargin[0], 300);
}

TEST(EditDialogs, PicturePathsMustBeFullPathsOfExistingFiles) {
  EditorBench b({{}});
  const std::string before = Bytes(*b.project);
  LabelDialogValues v = LabelValuesOf(*b.project, 0, 0);
  v.usePicture = true;
  v.picturePath = "INPUT\\A.JPG";
  EXPECT_FALSE(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink));
  v.picturePath = "C:\\none.bmp";
  EXPECT_FALSE(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink));
  PageBackgroundDialogValues bg = PageBackgroundValuesOf(*b.project, 0);
  bg.usePicture = true;
  bg.path = "A.JPG";
  EXPECT_FALSE(StorePageBackground(bg, *b.project, 0, b.drives, b.sink));
  bg.path = "C:\\none.jpg";
  EXPECT_FALSE(StorePageBackground(bg, *b.project, 0, b.drives, b.sink));
  EXPECT_EQ(b.Texts(), (std::vector<std::string>{
                           "ラベル用背景画像（JPEG/BMP）はフルパス（例：C:\\INPUT\\A.JPG）で指定してください.\n（C: "
                           "はホームフォルダ, Z: は / を指します. / や ~/ で始まるパスもそのまま使えます.）",
                           "背景画像が存在しません.\nファイル名：C:\\none.bmp",
                           "JPEG/BMPファイルはフルパス（例：C:\\INPUT\\A.JPG）で指定してください.\n（C: "
                           "はホームフォルダ, Z: は / を指します. / や ~/ で始まるパスもそのまま使えます.）",
                           "JPEG/BMPファイルが存在しません.\nファイル名：C:\\none.jpg",
                       }));
  EXPECT_EQ(Bytes(*b.project), before);

  v.picturePath = b.File("L.BMP", "BM");
  EXPECT_EQ(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink), RepaintLevel::Everything);
  EXPECT_EQ(static_cast<uint32_t>(b.page().labelBackColour[0]) >> 31, 1u);
  // Unchecked: the flag goes, the path stays.
  v.usePicture = false;
  EXPECT_EQ(StoreLabel(v, *b.project, 0, 0, b.drives, b.sink), RepaintLevel::Everything);
  EXPECT_EQ(static_cast<uint32_t>(b.page().labelBackColour[0]) >> 31, 0u);
  EXPECT_EQ(std::string(FieldText(b.project->slotPath[0])), "C:\\L.BMP");

  bg.usePicture = false;
  bg.colour = {"1", "2", "3"};
  EXPECT_TRUE(StorePageBackground(bg, *b.project, 0, b.drives, b.sink));
  EXPECT_EQ(b.page().background, 0x010203);
  EXPECT_EQ(std::string(FieldText(b.page().backgroundPath)), "C:\\none.jpg");
}

TEST(EditDialogs, MenuButtonDialogStoresTheGridThroughTheClampAndTheHighlightBit) {
  EditorBench b({{}});
  b.page().menuButtonCount = 7;
  MenuButtonDialogValues v = MenuButtonValuesOf(*b.project, 0, 2);
  EXPECT_EQ(v.ItemsPerLineLabel(), std::string("縦方向項目数："));
  v.horizontal = true;
  EXPECT_EQ(v.ItemsPerLineLabel(), std::string("横方向項目数："));
  v.horizontal = false;
  v.width = "500";
  v.height = "200";
  v.name = "x";
  v.individualSizeEntry = IndividualSizeEntryOf(30);
  v.highlight.selectColour = {"1", "2", "3"};
  v.highlight.highlightEntry = 1;
  v.forcedSelectEntry = 2;
  StoreMenuButtons(v, *b.project, 0, 2);
  const MenuButtonStyle& m = b.page().menuButtons;
  EXPECT_EQ(m.width, 360);  // 7 buttons, 5 per column: 2 columns, 5 rows
  EXPECT_EQ(m.height, 96);
  EXPECT_EQ(m.selectColour, 0x01010203);
  EXPECT_EQ(m.forcedSelect, 257);
  EXPECT_EQ(b.project->slotFontSize[MenuButtonSlot(*b.project, 0, 2)], 30);
  EXPECT_EQ(MenuButtonValuesOf(*b.project, 0, 2).highlight.highlightEntry, 1);

  LinkButtonDialogValues l = LinkButtonValuesOf(*b.project, 0, 1);
  EXPECT_EQ(l.x, "-80");
  l.x = "5";
  l.appearance.leftMargin = "999";
  StoreLinkButtons(l, *b.project, 0, 1);
  EXPECT_EQ(b.page().linkButtons.originX, 0);
  EXPECT_EQ(b.page().linkButtons.leftMargin, 50);
}

}  // namespace
}  // namespace brambling
