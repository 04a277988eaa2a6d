// The one multi-event state of the canvas: a left-button drag from the
// press on a draggable item to the release. It gives the rubber band to
// draw while the button is held and, at the release, the change to make.
#pragma once

#include <optional>

#include "edit/hit_testing.h"
#include "edit/repaint_plan.h"
#include "model/project.h"

namespace brambling {

struct DragStart {
  ItemKind kind = ItemKind::None;
  int index = -1;
  int handle = kHandleMove;
  ClientBox box;  // the item box at the press
  ClientPoint point;
};

// An inverting 1-pixel outline: solid white while moving, dotted black
// while resizing.
struct RubberBand {
  ClientBox box;
  bool dotted = false;
  bool operator==(const RubberBand&) const = default;
};

// The outline for the current point: the start box with the handle's edges
// moved by the distance from the start point, an edge never past the
// opposite one.
RubberBand RubberBandOf(const DragStart& start, ClientPoint current);

// Applies a finished drag moved by (dx, dy) to the page: the end rules and
// clamps of labels, of the menu grid (button 0, the gaps set by button 1 and
// button L) and of the link row (the last button, the gap set by the one
// before it), with attached picture labels following the grid. Returns the
// level the next paint needs.
RepaintLevel ApplyDrag(MenuPage& page, const DragStart& start, int dx, int dy);

class DragSession {
 public:
  bool active() const { return start_.has_value(); }
  const DragStart& start() const { return *start_; }
  ClientPoint current() const { return current_; }

  // Left button down: the hit, when the press may drag it (the caller
  // captures the mouse and selects it). A refused button gives the hit with
  // no drag: nothing is selected and the labels below are not tried.
  struct Press {
    Hit hit;
    bool dragging = false;
  };
  Press Begin(const MenuPage& page, ClientPoint point, Modifiers modifiers);
  // Mouse move while the button is held; nullopt when no drag is active.
  std::optional<RubberBand> Follow(ClientPoint point);
  std::optional<RubberBand> Band() const;

  // Left button up. A release within 2 pixels of the press in both
  // directions without Shift or Ctrl is a click: nullopt. Otherwise the
  // start and the distance to apply with ApplyDrag.
  struct Release {
    DragStart start;
    int dx = 0;
    int dy = 0;
  };
  std::optional<Release> End(ClientPoint point, Modifiers modifiers);
  void Cancel() { start_.reset(); }

 private:
  std::optional<DragStart> start_;
  ClientPoint current_;
};

}  // namespace brambling
