#include "edit/button_dialog_values.h"

#include "base/sjis.h"
#include "base/text_fields.h"
#include "model/page_store.h"

namespace brambling {

namespace {

constexpr uint32_t kTextOnlyHighlight = 0x01000000u;  // bit 24 of the selected colour

HighlightFields HighlightFieldsOf(int32_t select, int32_t selectTransparency, int32_t activate,
                                  int32_t activateTransparency) {
  HighlightFields f;
  f.selectColour = ColourFieldsOf(select);
  f.selectTransparencyEntry = ClampInt(selectTransparency, 0, kTransparencyCount - 1);
  f.activateColour = ColourFieldsOf(activate);
  f.activateTransparencyEntry = ClampInt(activateTransparency, 0, kTransparencyCount - 1);
  f.highlightEntry = (static_cast<uint32_t>(select) & kTextOnlyHighlight) ? 1 : 0;
  return f;
}

int32_t SelectWordOf(const HighlightFields& f) {
  uint32_t word = static_cast<uint32_t>(ColourWordOf(f.selectColour));
  if (f.highlightEntry == 1) word |= kTextOnlyHighlight;
  return static_cast<int32_t>(word);
}

}  // namespace

MenuButtonDialogValues MenuButtonValuesOf(const Project& project, int page, int button) {
  const MenuButtonStyle& m = project.pages[page].menuButtons;
  const int slot = MenuButtonSlot(project, page, button);
  MenuButtonDialogValues v;
  v.name = std::string(FieldText(project.slotText[slot]));
  v.x = NumberText(m.originX);
  v.y = NumberText(m.originY);
  v.width = NumberText(m.width);
  v.height = NumberText(m.height);
  v.itemsPerLineEntry = ClampInt(m.itemsPerLine, 1, kMaxMenuButtons) - 1;
  v.horizontal = m.horizontal == 1;
  v.gapX = NumberText(m.gapX);
  v.gapY = NumberText(m.gapY);
  v.appearance = AppearanceFieldsOf(
      {m.font, m.fontSize, m.leftMargin, m.style, m.backColour, m.backTransparency, m.textColour, m.decoration},
      project);
  v.individualSizeEntry = IndividualSizeEntryOf(project.slotFontSize[slot]);
  v.highlight = HighlightFieldsOf(m.selectColour, m.selectTransparency, m.activateColour, m.activateTransparency);
  v.forcedSelectEntry = ForcedSelectEntryOf(m.forcedSelect);
  return v;
}

LinkButtonDialogValues LinkButtonValuesOf(const Project& project, int page, int button) {
  const LinkButtonStyle& l = project.pages[page].linkButtons;
  const int slot = LinkButtonSlot(project, page, button);
  LinkButtonDialogValues v;
  v.name = std::string(FieldText(project.slotText[slot]));
  v.x = NumberText(l.originX);
  v.y = NumberText(l.originY);
  v.width = NumberText(l.width);
  v.height = NumberText(l.height);
  v.gapX = NumberText(l.gapX);
  v.appearance = AppearanceFieldsOf(
      {l.font, l.fontSize, l.leftMargin, l.style, l.backColour, l.backTransparency, l.textColour, l.decoration},
      project);
  v.individualSizeEntry = IndividualSizeEntryOf(project.slotFontSize[slot]);
  v.highlight = HighlightFieldsOf(l.selectColour, l.selectTransparency, l.activateColour, l.activateTransparency);
  return v;
}

void StoreMenuButtons(const MenuButtonDialogValues& v, Project& project, int page, int button) {
  MenuPage& p = project.pages[page];
  MenuButtonStyle& m = p.menuButtons;
  const AppearanceWords words = AppearanceWordsOf(v.appearance);
  const int itemsPerLine = ClampInt(v.itemsPerLineEntry, 0, kMaxMenuButtons - 1) + 1;
  const int horizontal = v.horizontal ? 1 : 0;
  int x = NumberOf(v.x), y = NumberOf(v.y), w = NumberOf(v.width), h = NumberOf(v.height);
  int gx = NumberOf(v.gapX), gy = NumberOf(v.gapY);
  ClampMenuGrid(p.menuButtonCount, itemsPerLine, horizontal, words.fontSize, x, y, w, h, gx, gy);

  const int slot = MenuButtonSlot(project, page, button);
  SetFieldText(project.slotText[slot], v.name);
  project.slotFontSize[slot] = static_cast<uint8_t>(IndividualSizeAt(v.individualSizeEntry));
  m.itemsPerLine = itemsPerLine;
  m.horizontal = horizontal;
  m.originX = x, m.originY = y, m.width = w, m.height = h, m.gapX = gx, m.gapY = gy;
  m.font = words.font;
  m.fontSize = words.fontSize;
  m.leftMargin = ClampInt(words.leftMargin, 0, w);
  m.style = words.style;
  m.backColour = words.backColour;
  m.backTransparency = words.backTransparency;
  m.textColour = words.textColour;
  m.decoration = words.decoration;
  m.selectColour = SelectWordOf(v.highlight);
  m.selectTransparency = ClampInt(v.highlight.selectTransparencyEntry, 0, kTransparencyCount - 1);
  m.activateColour = ColourWordOf(v.highlight.activateColour);
  m.activateTransparency = ClampInt(v.highlight.activateTransparencyEntry, 0, kTransparencyCount - 1);
  m.forcedSelect = ForcedSelectValueAt(v.forcedSelectEntry);
}

void StoreLinkButtons(const LinkButtonDialogValues& v, Project& project, int page, int button) {
  MenuPage& p = project.pages[page];
  LinkButtonStyle& l = p.linkButtons;
  const AppearanceWords words = AppearanceWordsOf(v.appearance);
  int x = NumberOf(v.x), y = NumberOf(v.y), w = NumberOf(v.width), h = NumberOf(v.height), gx = NumberOf(v.gapX);
  ClampLinkRow(p.linkButtonCount, words.fontSize, x, y, w, h, gx);

  const int slot = LinkButtonSlot(project, page, button);
  SetFieldText(project.slotText[slot], v.name);
  project.slotFontSize[slot] = static_cast<uint8_t>(IndividualSizeAt(v.individualSizeEntry));
  l.originX = x, l.originY = y, l.width = w, l.height = h, l.gapX = gx;
  l.font = words.font;
  l.fontSize = words.fontSize;
  l.leftMargin = ClampInt(words.leftMargin, 0, w);
  l.style = words.style;
  l.backColour = words.backColour;
  l.backTransparency = words.backTransparency;
  l.textColour = words.textColour;
  l.decoration = words.decoration;
  l.selectColour = SelectWordOf(v.highlight);
  l.selectTransparency = ClampInt(v.highlight.selectTransparencyEntry, 0, kTransparencyCount - 1);
  l.activateColour = ColourWordOf(v.highlight.activateColour);
  l.activateTransparency = ClampInt(v.highlight.activateTransparencyEntry, 0, kTransparencyCount - 1);
}

}  // namespace brambling
