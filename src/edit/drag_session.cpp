#include "edit/drag_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/text_fields.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "model/page_store.h"

namespace brambling {

namespace {

bool MovesLeft(int handle) { return handle == kHandleLeft || handle == kHandleTopLeft || handle == kHandleBottomLeft; }
bool MovesRight(int handle) {
  return handle == kHandleRight || handle == kHandleTopRight || handle == kHandleBottomRight;
}
bool MovesTop(int handle) { return handle == kHandleTop || handle == kHandleTopLeft || handle == kHandleTopRight; }
bool MovesBottom(int handle) {
  return handle == kHandleBottom || handle == kHandleBottomLeft || handle == kHandleBottomRight;
}

// The drags work in 64 bits: the words come from a project file and may be
// anything, so sums such as width - dx and products such as width x columns
// do not fit an int. Each result is saturated to the int range before the
// clamps of the page store take it.
RepaintLevel ApplyLabelDrag(MenuPage& page, int i, int handle, int dx, int dy) {
  int64_t x = page.labelX[i], y = page.labelY[i], w = page.labelWidth[i], h = page.labelHeight[i];
  const int s = page.labelFontSize[i];
  RepaintLevel level = RepaintLevel::BackgroundLayer;
  if (handle == kHandleMove) {
    x = ClampWide(x + dx, 0, 720 - w);
    y = ClampWide(y + dy, 0, 480 - h);
  } else {
    if (MovesLeft(handle)) x += dx, w -= dx;
    if (MovesRight(handle)) w += dx;
    if (MovesTop(handle)) y += dy, h -= dy;
    if (MovesBottom(handle)) h += dy;
    if (w < s / 2) {
      w = s / 2;
    } else if (w > 720 - x) {
      w = 720 - x;
    }
    if (h < s) {
      h = s;
    } else if (h > 480 - y) {
      h = 480 - y;
    }
    level = RepaintLevel::Everything;
  }
  int cx = SaturateInt(x), cy = SaturateInt(y), cw = SaturateInt(w), ch = SaturateInt(h);
  ClampLabelBox(s, cx, cy, cw, ch);
  page.labelX[i] = cx;
  page.labelY[i] = cy;
  page.labelWidth[i] = cw;
  page.labelHeight[i] = ch;
  return level;
}

RepaintLevel ApplyMenuGridDrag(MenuPage& page, int index, int handle, int dx, int dy) {
  PictureLabelAttachments attachments = FindAttachments(page);
  MenuButtonStyle& m = page.menuButtons;
  const int n = MenuButtonCountOf(page);
  int64_t x = m.originX, y = m.originY, w = m.width, h = m.height, gx = m.gapX, gy = m.gapY;
  bool resized = false;
  if (index == 0 && handle == kHandleMove) {
    const int64_t l = MenuGridLineLength(page);
    const int64_t lines = (l + n - 1) / l;
    const int64_t columns = MenuGridHorizontal(page) ? l : lines;
    const int64_t rows = MenuGridHorizontal(page) ? lines : l;
    x = ClampWide(x + dx, 0, 720 - w * columns - (columns - 1) * gx);
    y = ClampWide(y + dy, 0, 480 - h * rows - (rows - 1) * gy);
  } else if (index == 0) {
    if (MovesLeft(handle)) x += dx, w -= dx;
    if (MovesRight(handle)) w += dx;
    if (MovesTop(handle)) y += dy, h -= dy;
    if (MovesBottom(handle)) h += dy;
    resized = true;
  } else if (index == m.itemsPerLine) {
    // The next line: the gap across the lines.
    if (MenuGridHorizontal(page)) {
      gy += dy;
    } else {
      gx += dx;
    }
  } else {
    // Button 1, the next along the line.
    if (MenuGridHorizontal(page)) {
      gx += dx;
    } else {
      gy += dy;
    }
  }
  int cx = SaturateInt(x), cy = SaturateInt(y), cw = SaturateInt(w), ch = SaturateInt(h);
  int cgx = SaturateInt(gx), cgy = SaturateInt(gy);
  ClampMenuGrid(n, m.itemsPerLine, m.horizontal, m.fontSize, cx, cy, cw, ch, cgx, cgy);
  m.originX = cx, m.originY = cy, m.width = cw, m.height = ch, m.gapX = cgx, m.gapY = cgy;
  if (!ReplaceAttachedLabels(page, attachments, 0, 0)) return RepaintLevel::Items;
  return resized ? RepaintLevel::Everything : RepaintLevel::BackgroundLayer;
}

RepaintLevel ApplyLinkRowDrag(MenuPage& page, int index, int handle, int dx, int dy) {
  LinkButtonStyle& l = page.linkButtons;
  const int k = LinkButtonCountOf(page);
  int64_t x = l.originX, y = l.originY, w = l.width, h = l.height, gx = l.gapX;
  if (index == k - 1 && handle == kHandleMove) {
    x = ClampWide(x + dx, w * k + (k - 1) * gx - 720, 0);
    y = ClampWide(y + dy, h - 480, 0);
  } else if (index == k - 1) {
    // The row stands against the bottom-right corner.
    if (MovesLeft(handle)) w -= dx;
    if (MovesRight(handle)) w += dx, x += dx;
    if (MovesTop(handle)) h -= dy;
    if (MovesBottom(handle)) h += dy, y += dy;
  } else if (k > 1) {
    gx = ClampWide(gx - dx, 0, (x + 720 - w * k) / (k - 1));
  }
  int cx = SaturateInt(x), cy = SaturateInt(y), cw = SaturateInt(w), ch = SaturateInt(h), cgx = SaturateInt(gx);
  ClampLinkRow(k, l.fontSize, cx, cy, cw, ch, cgx);
  l.originX = cx, l.originY = cy, l.width = cw, l.height = ch, l.gapX = cgx;
  return RepaintLevel::Items;
}

}  // namespace

RubberBand RubberBandOf(const DragStart& start, ClientPoint current) {
  const int dx = current.x - start.point.x;
  const int dy = current.y - start.point.y;
  ClientBox b = start.box;
  const int handle = start.handle;
  if (handle == kHandleMove) return {{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}, false};
  if (MovesLeft(handle)) b.left = std::min(b.left + dx, start.box.right);
  if (MovesRight(handle)) b.right = std::max(b.right + dx, start.box.left);
  if (MovesTop(handle)) b.top = std::min(b.top + dy, start.box.bottom);
  if (MovesBottom(handle)) b.bottom = std::max(b.bottom + dy, start.box.top);
  return {b, true};
}

RepaintLevel ApplyDrag(MenuPage& page, const DragStart& start, int dx, int dy) {
  switch (start.kind) {
    case ItemKind::Label:
      if (start.index < 0 || start.index >= LabelCountOf(page)) break;
      return ApplyLabelDrag(page, start.index, start.handle, dx, dy);
    case ItemKind::MenuButton:
      if (start.index < 0 || start.index >= MenuButtonCountOf(page)) break;
      return ApplyMenuGridDrag(page, start.index, start.handle, dx, dy);
    case ItemKind::LinkButton:
      if (start.index < 0 || start.index >= LinkButtonCountOf(page)) break;
      return ApplyLinkRowDrag(page, start.index, start.handle, dx, dy);
    case ItemKind::None: break;
  }
  return RepaintLevel::Nothing;
}

DragSession::Press DragSession::Begin(const MenuPage& page, ClientPoint point, Modifiers modifiers) {
  start_.reset();
  Press press{HitTest(page, point, modifiers), false};
  const DragRight right = DragRightOf(page, press.hit);
  if (press.hit.kind == ItemKind::None || right == DragRight::Refused) return press;
  const int handle = right == DragRight::MoveAndResize ? HandleAt(press.hit.box, point) : kHandleMove;
  start_ = DragStart{press.hit.kind, press.hit.index, handle, press.hit.box, point};
  current_ = point;
  press.dragging = true;
  return press;
}

std::optional<RubberBand> DragSession::Follow(ClientPoint point) {
  if (!start_) return std::nullopt;
  current_ = point;
  return RubberBandOf(*start_, point);
}

std::optional<RubberBand> DragSession::Band() const {
  if (!start_) return std::nullopt;
  return RubberBandOf(*start_, current_);
}

std::optional<DragSession::Release> DragSession::End(ClientPoint point, Modifiers modifiers) {
  if (!start_) return std::nullopt;
  const DragStart start = *start_;
  start_.reset();
  const int dx = point.x - start.point.x;
  const int dy = point.y - start.point.y;
  if (!modifiers.shift && !modifiers.ctrl && std::abs(dx) < 3 && std::abs(dy) < 3) return std::nullopt;
  return Release{start, dx, dy};
}

}  // namespace brambling
