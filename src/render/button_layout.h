// Where the menu buttons and link buttons of a page stand, in page
// coordinates. The renderer draws the boxes here, the NAV packs give them to
// the player and the editor hit-tests them, so all three agree.
#pragma once

#include "model/project.h"

namespace brambling {

struct ButtonRect {
  int x = 0;  // left edge
  int y = 0;  // top edge
  int w = 0;  // never negative
  int h = 0;  // never negative

  bool operator==(const ButtonRect&) const = default;
};

// Menu and link buttons the page really has: menuButtonCount kept to
// 0..36 and linkButtonCount to 0..4.
int MenuButtonCountOf(const MenuPage& page);
int LinkButtonCountOf(const MenuPage& page);

// Buttons per line L: items per line, at most the button count, at least 1.
int MenuButtonsPerLine(const MenuPage& page);
// Buttons fill rows left to right instead of columns top to bottom.
bool MenuButtonsHorizontal(const MenuPage& page);

// Menu button i (0-based): column i / L and row i mod L, swapped when the
// buttons are horizontal, on a grid from (originX, originY) with steps of
// width + gapX and height + gapY.
ButtonRect MenuButtonRect(const MenuPage& page, int i);

// Link button i (0-based): one row of K buttons against the bottom-right
// corner of the frame, moved by (originX, originY), never left of or above
// the frame's edge.
ButtonRect LinkButtonRect(const MenuPage& page, int i);

}  // namespace brambling
