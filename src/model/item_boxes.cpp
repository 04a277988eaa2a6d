/*
 * Turns stored page values into boxes. Sums are formed in 64 bits and narrowed in MakeRect, the
 * one way to a box here. The index i is not checked.
 */
#include "model/item_boxes.h"

#include <algorithm>

#include "base/frame_buffers.h"

namespace brambling {

namespace {

// Two such values add up to 2^31 - 2, which still fits an int.
constexpr int64_t kCoordinateLimit = (int64_t{1} << 30) - 1;

int Saturate(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

ItemRect MakeRect(int64_t x, int64_t y, int64_t w, int64_t h) {
  return {Saturate(x), Saturate(y), Saturate(w), Saturate(h)};
}

}  // namespace

int LabelCountOf(const MenuPage& page) { return std::clamp(page.labelCount, 0, kMaxLabels); }
int MenuButtonCountOf(const MenuPage& page) { return std::clamp(page.menuButtonCount, 0, kMaxMenuButtons); }
int LinkButtonCountOf(const MenuPage& page) { return std::clamp(page.linkButtonCount, 0, kMaxLinkButtons); }

ItemRect LabelRect(const MenuPage& page, int i) {
  return MakeRect(page.labelX[i], page.labelY[i], page.labelWidth[i], page.labelHeight[i]);
}

int MenuGridLineLength(const MenuPage& page) {
  int n = MenuButtonCountOf(page);
  int l = page.menuButtons.itemsPerLine;
  if (n < l) l = n;
  return std::max(l, 1);
}

ItemRect MenuButtonRect(const MenuPage& page, int i) {
  const MenuButtonStyle& s = page.menuButtons;
  const int l = MenuGridLineLength(page);
  // With 7 buttons and lines of 5, button 6 gets column 1, row 1; at the new-page style that is x
  // 70 + 230 = 300, y 100 + 50 = 150.
  int64_t column = i / l;
  int64_t row = i % l;
  if (MenuGridHorizontal(page)) std::swap(column, row);
  const int64_t x = s.originX + (int64_t{s.width} + s.gapX) * column;
  const int64_t y = s.originY + (int64_t{s.height} + s.gapY) * row;
  return MakeRect(x, y, s.width, s.height);
}

ItemRect LinkButtonRect(const MenuPage& page, int i) {
  const LinkButtonStyle& s = page.linkButtons;
  const int64_t k = LinkButtonCountOf(page);
  const int64_t w = s.width;
  const int64_t g = s.gapX;
  // Two buttons of 50, gap 10, origin -80: 720 - 110 - 80 = 530, the second at 590.
  const int64_t xs = std::max<int64_t>(kFrameWidth - (g * (k - 1) + w * k) + s.originX, 0);
  const int64_t ys = std::max<int64_t>(kFrameHeight - int64_t{s.height} + s.originY, 0);
  return MakeRect(xs + (w + g) * i, ys, w, s.height);
}

}  // namespace brambling
