// The menu-button and link-button dialogs ("メニューボタン%u編集" ...,
// "リンクボタン%u追加" ...): the values all buttons of the kind share on
// the page, and the name and individual size (★) of the clicked button.
#pragma once

#include <string>

#include "edit/dialog_fields.h"
#include "edit/edit_messages.h"
#include "model/project.h"

namespace brambling {

// The highlight colours of a button kind.
struct HighlightFields {
  ColourFields selectColour;
  int selectTransparencyEntry = 0;
  ColourFields activateColour;
  int activateTransparencyEntry = 0;
  int highlightEntry = 0;  // "ﾊｲﾗｲﾄ：" 0 "矩形領域", 1 "文字のみ" (bit 24 of the selected colour)
  bool operator==(const HighlightFields&) const = default;
};

struct MenuButtonDialogValues {
  std::string name;  // "ﾎﾞﾀﾝ名★：", CP932
  std::string x = "0", y = "0", width = "0", height = "0";
  int itemsPerLineEntry = 0;  // 1 ... 36
  bool horizontal = false;    // "横並び"
  std::string gapX = "0", gapY = "0";
  AppearanceFields appearance;
  int individualSizeEntry = 0;  // "個別★"
  HighlightFields highlight;
  int forcedSelectEntry = 0;

  // The label of the items-per-line list follows "横並び" at once.
  const char* ItemsPerLineLabel() const { return horizontal ? kItemsAcrossPerLineLabel : kItemsDownPerLineLabel; }
  bool operator==(const MenuButtonDialogValues&) const = default;
};

struct LinkButtonDialogValues {
  std::string name;              // "ﾎﾞﾀﾝ名★："
  std::string x = "0", y = "0";  // offsets from the bottom-right corner
  std::string width = "0", height = "0";
  std::string gapX = "0";
  AppearanceFields appearance;
  int individualSizeEntry = 0;
  HighlightFields highlight;
  bool operator==(const LinkButtonDialogValues&) const = default;
};

MenuButtonDialogValues MenuButtonValuesOf(const Project& project, int page, int button);
LinkButtonDialogValues LinkButtonValuesOf(const Project& project, int page, int button);

// "設定(&S)" (no messages): the first box, size and gaps through
// ClampMenuGrid with the page's button count and the chosen items per line,
// arrangement and common size; the margin limited to 0..width; the name and
// individual size into the button's slot, everything else into menuButtons.
void StoreMenuButtons(const MenuButtonDialogValues& values, Project& project, int page, int button);
// The same for the link row through ClampLinkRow.
void StoreLinkButtons(const LinkButtonDialogValues& values, Project& project, int page, int button);

}  // namespace brambling
