// Which item a mouse action on the canvas reaches, which of its nine
// handles the point is on, and what a left-button drag may do with it.
#pragma once

#include "edit/page_geometry.h"
#include "model/project.h"

namespace brambling {

enum class ItemKind { None, Label, MenuButton, LinkButton };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
};

struct Hit {
  ItemKind kind = ItemKind::None;
  int index = -1;
  ClientBox box;

  bool operator==(const Hit&) const = default;
};

// Link buttons (unless Shift or Ctrl is held), then menu buttons (unless
// Ctrl is held), then labels, each kind in index order; the first box that
// holds the point wins, although higher indices are drawn on top.
Hit HitTest(const MenuPage& page, ClientPoint point, Modifiers modifiers);

// 0 move; 1 left, 2 right, 3 top, 4 bottom edge; 5 top-left, 6 top-right,
// 7 bottom-left, 8 bottom-right corner. The bands are min(5, W / 2) wide
// and min(5, H / 2) high.
enum Handle : int {
  kHandleMove = 0,
  kHandleLeft = 1,
  kHandleRight = 2,
  kHandleTop = 3,
  kHandleBottom = 4,
  kHandleTopLeft = 5,
  kHandleTopRight = 6,
  kHandleBottomLeft = 7,
  kHandleBottomRight = 8,
};
int HandleAt(const ClientBox& box, ClientPoint point);

// What a left-button drag may do with a hit: menu button 0 and the last
// link button move and resize; menu button 1, menu button L (items per
// line) and the link button before the last only move (they set the
// gaps); any other button refuses, which ends the handling of the press.
enum class DragRight { Refused, MoveOnly, MoveAndResize };
DragRight DragRightOf(const MenuPage& page, const Hit& hit);

}  // namespace brambling
