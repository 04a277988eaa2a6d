#include "edit/page_geometry.h"

#include "model/item_boxes.h"

namespace brambling {

namespace {

ClientBox OnCanvasBox(const ItemRect& r) {
  return {r.x + kCanvasLeft, r.y + kCanvasTop, r.x + r.width + kCanvasLeft, r.y + r.height + kCanvasTop};
}

}  // namespace

ClientBox LabelBox(const MenuPage& page, int i) { return OnCanvasBox(LabelRect(page, i)); }
ClientBox MenuButtonBox(const MenuPage& page, int i) { return OnCanvasBox(MenuButtonRect(page, i)); }
ClientBox LinkButtonBox(const MenuPage& page, int i) { return OnCanvasBox(LinkButtonRect(page, i)); }

}  // namespace brambling
