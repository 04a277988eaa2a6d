#include "edit/page_geometry.h"

#include <cstdint>

#include "base/text_fields.h"
#include "model/item_boxes.h"

namespace brambling {

namespace {

// In 64 bits: an item box may reach 2^31 - 2 to the right, and the canvas
// origin added to it does not fit an int; such an edge is saturated.
ClientBox OnCanvasBox(const ItemRect& r) {
  return {SaturateInt(int64_t{r.x} + kCanvasLeft), SaturateInt(int64_t{r.y} + kCanvasTop),
          SaturateInt(int64_t{r.x} + r.width + kCanvasLeft), SaturateInt(int64_t{r.y} + r.height + kCanvasTop)};
}

}  // namespace

ClientBox LabelBox(const MenuPage& page, int i) { return OnCanvasBox(LabelRect(page, i)); }
ClientBox MenuButtonBox(const MenuPage& page, int i) { return OnCanvasBox(MenuButtonRect(page, i)); }
ClientBox LinkButtonBox(const MenuPage& page, int i) { return OnCanvasBox(LinkButtonRect(page, i)); }

}  // namespace brambling
