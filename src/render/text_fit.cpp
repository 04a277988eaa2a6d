#include "render/text_fit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/sjis.h"
#include "platform/text_rasteriser.h"
#include "render/appearance.h"
#include "render/text_lines.h"

namespace brambling {

namespace {

// As the renderer draws them: 1 .. one frame height of pixels.
constexpr int kLargestFontSize = 480;

struct ItemText {
  std::string_view text;
  int font = 0;
  int fontSize = 0;
  int leftMargin = 0;
  int style = 0;
};

ItemText ItemTextOf(const Project& project, int page, PageItemKind kind, int index) {
  const MenuPage& p = project.pages[page];
  const int first = FirstSlotOf(project, page);
  auto text = [&](int slot) {
    return slot >= 0 && slot < kSlotCapacity ? FieldText(project.slotText[slot]) : std::string_view{};
  };
  auto slotSize = [&](int slot) { return slot >= 0 && slot < kSlotCapacity ? int{project.slotFontSize[slot]} : 0; };
  switch (kind) {
    case PageItemKind::Label:
      return {text(first + index), p.labelFont[index], p.labelFontSize[index], p.labelLeftMargin[index],
              p.labelStyle[index]};
    case PageItemKind::MenuButton: {
      const int slot = first + kMenuSlotBase + index;
      const MenuButtonStyle& s = p.menuButtons;
      return {text(slot), s.font, slotSize(slot) != 0 ? slotSize(slot) : s.fontSize, s.leftMargin, s.style};
    }
    case PageItemKind::LinkButton: {
      const int slot = first + kLinkSlotBase + index;
      const LinkButtonStyle& s = p.linkButtons;
      return {text(slot), s.font, slotSize(slot) != 0 ? slotSize(slot) : s.fontSize, s.leftMargin, s.style};
    }
  }
  return {};
}

}  // namespace

TextFitter::TextFitter() : surface_(std::make_unique<TextSurface>()) {}
TextFitter::~TextFitter() = default;

TextRoom TextFitter::RoomFor(const Project& project, int page, PageItemKind kind, int index) {
  const ItemText item = ItemTextOf(project, page, kind, index);
  const std::vector<std::string_view> lines = SplitTextLines(item.text);
  if (std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return l.empty(); })) return {};
  const int64_t s = std::clamp(item.fontSize, 1, kLargestFontSize);
  TextFont font;
  font.faceName = std::string(FieldText(project.fontNames[std::clamp(item.font, 0, kMaxFonts - 1)]));
  font.cellHeight = static_cast<int>(s);
  font.italic = (item.style & kStyleItalic) != 0;
  font.underline = (item.style & kStyleUnderline) != 0;
  surface_->SetFont(font);
  int64_t widest = 0;
  for (std::string_view line : lines) widest = std::max<int64_t>(widest, surface_->LineAdvance(line));
  int64_t width = int64_t{item.leftMargin} + widest + ((item.style & kStyleBold) != 0 ? 1 : 0);
  int64_t height = s * static_cast<int64_t>(lines.size());
  if (item.style & kStyleShadow) {
    width += s / 10;
    height += s / 10;
  }
  constexpr int64_t kLimit = (int64_t{1} << 30) - 1;
  return {static_cast<int>(std::clamp<int64_t>(width, 0, kLimit)),
          static_cast<int>(std::clamp<int64_t>(height, 0, kLimit))};
}

bool TextFitter::Fits(const Project& project, int page, PageItemKind kind, int index, const ItemRect& box) {
  const TextRoom room = RoomFor(project, page, kind, index);
  return room.width <= std::max(box.width, 0) && room.height <= std::max(box.height, 0);
}

}  // namespace brambling
