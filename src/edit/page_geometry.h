// Where the page stands on the editor canvas: the page is drawn unscaled
// with its top-left corner at client pixel (10, 10), so client point
// (cx, cy) is page point (cx - 10, cy - 10). Item boxes in client
// coordinates are the item boxes of the model moved by that origin, the
// same boxes the renderer draws and the NAV packs carry.
#pragma once

#include "model/project.h"

namespace brambling {

inline constexpr int kCanvasLeft = 10;
inline constexpr int kCanvasTop = 10;
inline constexpr int kCanvasRight = kCanvasLeft + 720;  // 730, exclusive
inline constexpr int kCanvasBottom = kCanvasTop + 480;  // 490, exclusive

struct ClientPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ClientPoint&) const = default;
};

// left <= x < right, top <= y < bottom.
struct ClientBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool Contains(ClientPoint p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  bool operator==(const ClientBox&) const = default;
};

inline bool OnCanvas(ClientPoint p) {
  return p.x >= kCanvasLeft && p.x < kCanvasRight && p.y >= kCanvasTop && p.y < kCanvasBottom;
}
// Page coordinates of a client point (may lie outside the frame).
inline ClientPoint PagePointOf(ClientPoint client) { return {client.x - kCanvasLeft, client.y - kCanvasTop}; }

// i below the matching count (LabelCountOf, MenuButtonCountOf, LinkButtonCountOf).
ClientBox LabelBox(const MenuPage& page, int i);
ClientBox MenuButtonBox(const MenuPage& page, int i);
ClientBox LinkButtonBox(const MenuPage& page, int i);

}  // namespace brambling
