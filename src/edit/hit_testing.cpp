#include "edit/hit_testing.h"

#include <algorithm>

#include "model/item_boxes.h"

namespace brambling {

Hit HitTest(const MenuPage& page, ClientPoint point, Modifiers modifiers) {
  if (!modifiers.shift && !modifiers.ctrl) {
    for (int i = 0; i < LinkButtonCountOf(page); ++i) {
      ClientBox box = LinkButtonBox(page, i);
      if (box.Contains(point)) return {ItemKind::LinkButton, i, box};
    }
  }
  if (!modifiers.ctrl) {
    for (int i = 0; i < MenuButtonCountOf(page); ++i) {
      ClientBox box = MenuButtonBox(page, i);
      if (box.Contains(point)) return {ItemKind::MenuButton, i, box};
    }
  }
  for (int i = 0; i < LabelCountOf(page); ++i) {
    ClientBox box = LabelBox(page, i);
    if (box.Contains(point)) return {ItemKind::Label, i, box};
  }
  return {};
}

int HandleAt(const ClientBox& box, ClientPoint p) {
  const int g = std::min(5, box.width() / 2);
  const int h = std::min(5, box.height() / 2);
  const bool left = p.x < box.left + g;
  const bool right = p.x >= box.right - g;
  const bool top = p.y < box.top + h;
  const bool bottom = p.y >= box.bottom - h;
  if (left && top) return kHandleTopLeft;
  if (right && top) return kHandleTopRight;
  if (left && bottom) return kHandleBottomLeft;
  if (right && bottom) return kHandleBottomRight;
  if (left) return kHandleLeft;
  if (right) return kHandleRight;
  if (top) return kHandleTop;
  if (bottom) return kHandleBottom;
  return kHandleMove;
}

DragRight DragRightOf(const MenuPage& page, const Hit& hit) {
  switch (hit.kind) {
    case ItemKind::Label: return DragRight::MoveAndResize;
    case ItemKind::MenuButton:
      if (hit.index == 0) return DragRight::MoveAndResize;
      if (hit.index == 1 || hit.index == page.menuButtons.itemsPerLine) return DragRight::MoveOnly;
      return DragRight::Refused;
    case ItemKind::LinkButton: {
      const int k = LinkButtonCountOf(page);
      if (hit.index == k - 1) return DragRight::MoveAndResize;
      if (hit.index == k - 2) return DragRight::MoveOnly;
      return DragRight::Refused;
    }
    case ItemKind::None: break;
  }
  return DragRight::Refused;
}

}  // namespace brambling
