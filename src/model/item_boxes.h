// Where the items of a page stand: label boxes, the menu-button grid and
// the link-button row. The renderer, the pack writer's button boxes and the
// editor's hit testing all use these, so they agree pixel for pixel.
//
// Counts and sizes come from a loaded page and may be anything: counts are
// clamped to their arrays, and positions are computed without overflow and
// saturated to +-(2^30 - 1), so x + width never overflows an int.
#pragma once

#include <cstdint>

#include "model/project.h"

namespace brambling {

// A box in page coordinates; empty when width or height is 0 or below.
struct ItemRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ItemRect&) const = default;
};

// Counts clamped to 0..16, 0..36 and 0..4.
int LabelCountOf(const MenuPage& page);
int MenuButtonCountOf(const MenuPage& page);
int LinkButtonCountOf(const MenuPage& page);

// i must be below the matching count (labels: below 16).
ItemRect LabelRect(const MenuPage& page, int i);

// Items per line as the grid uses it: the stored value, lowered to the
// button count, at least 1.
int MenuGridLineLength(const MenuPage& page);
// Buttons fill rows left to right (horizontal is 1) instead of columns.
inline bool MenuGridHorizontal(const MenuPage& page) { return page.menuButtons.horizontal == 1; }
// Button i: column i / L and row i mod L (columns filled top to bottom),
// swapped when horizontal is 1 (rows filled left to right).
ItemRect MenuButtonRect(const MenuPage& page, int i);

// The row stands against the bottom-right corner of the frame, moved by
// the (normally negative) origin offsets, its left and top raised to 0.
ItemRect LinkButtonRect(const MenuPage& page, int i);

}  // namespace brambling
