#include "render/button_layout.h"

#include <algorithm>
#include <cstdint>

#include "base/frame_buffers.h"

namespace brambling {

namespace {

// Positions are worked out in 64 bits and kept far inside int, so that
// whatever a project file holds, x + w and y + h still fit.
constexpr int64_t kCoordinateLimit = int64_t{1} << 28;

int KeepCoordinate(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }
int KeepSize(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kCoordinateLimit)); }

}  // namespace

int MenuButtonCountOf(const MenuPage& page) { return std::clamp(page.menuButtonCount, 0, kMaxMenuButtons); }
int LinkButtonCountOf(const MenuPage& page) { return std::clamp(page.linkButtonCount, 0, kMaxLinkButtons); }

int MenuButtonsPerLine(const MenuPage& page) {
  const int n = MenuButtonCountOf(page);
  int perLine = page.menuButtons.itemsPerLine;
  if (n < perLine) perLine = n;
  return perLine < 1 ? 1 : perLine;
}

bool MenuButtonsHorizontal(const MenuPage& page) { return page.menuButtons.horizontal != 0; }

ButtonRect MenuButtonRect(const MenuPage& page, int i) {
  const MenuButtonStyle& style = page.menuButtons;
  const int perLine = MenuButtonsPerLine(page);
  int column = i / perLine;
  int row = i % perLine;
  if (MenuButtonsHorizontal(page)) std::swap(column, row);
  const int64_t width = style.width;
  const int64_t height = style.height;
  ButtonRect rect;
  rect.x = KeepCoordinate(style.originX + (width + style.gapX) * column);
  rect.y = KeepCoordinate(style.originY + (height + style.gapY) * row);
  rect.w = KeepSize(width);
  rect.h = KeepSize(height);
  return rect;
}

ButtonRect LinkButtonRect(const MenuPage& page, int i) {
  const LinkButtonStyle& style = page.linkButtons;
  const int64_t count = LinkButtonCountOf(page);
  const int64_t width = style.width;
  const int64_t height = style.height;
  const int64_t gap = style.gapX;
  const int64_t xs = std::max<int64_t>(0, kFrameWidth - (gap * (count - 1) + width * count) + style.originX);
  const int64_t ys = std::max<int64_t>(0, kFrameHeight - height + style.originY);
  ButtonRect rect;
  rect.x = KeepCoordinate(xs + (width + gap) * i);
  rect.y = KeepCoordinate(ys);
  rect.w = KeepSize(width);
  rect.h = KeepSize(height);
  return rect;
}

}  // namespace brambling
