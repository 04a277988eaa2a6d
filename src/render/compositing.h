// Merging one drawn box into the page raster: text and shadow pixels are
// copied as drawn, every other pixel is the box background, blended with
// the transparency level and decorated. Button boxes also write the mask.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/frame_buffers.h"
#include "model/item_boxes.h"
#include "render/appearance.h"

namespace brambling {

// A drawn 720 x 480 surface: words 0x??RRGGBB (top byte ignored), top-down.
struct DrawnView {
  const uint32_t* first = nullptr;
  std::ptrdiff_t wordsPerRow = kFrameWidth;
  const uint32_t* Row(int y) const { return first + y * wordsPerRow; }
};

struct CompositeItem {
  ItemRect box;
  uint32_t textColour = 0;     // 0x00RRGGBB
  int transparency = kOpaque;  // 0..15
  Decoration decoration;
  bool button = false;  // menu and link buttons write the mask
  HighlightMode highlightMode = HighlightMode::WholeBox;
};

// Only the part of the box inside the frame is touched. The raster must
// be 720 x 480.
void CompositeBox(const DrawnView& drawn, const CompositeItem& item, PageRaster& raster, HighlightMask& mask);

// Plain per-pixel form of the same rule; CompositeBox matches it bit for bit.
void CompositeBoxReference(const DrawnView& drawn, const CompositeItem& item, PageRaster& raster, HighlightMask& mask);

}  // namespace brambling
