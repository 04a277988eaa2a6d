// How much room an item's text takes as the page renderer draws it (the
// same font, cell size, style and left margin), so that a text that does
// not fit its box can be told before the build.
#pragma once

#include <memory>

#include "model/item_boxes.h"
#include "model/project.h"

namespace brambling {

class TextSurface;

enum class PageItemKind { Label, MenuButton, LinkButton };

// From the box's left edge: the left margin and the widest line; from the
// text's first row: one cell height per line. Bold adds a column, the
// shadow a tenth of the size each way. An item without text needs nothing.
struct TextRoom {
  int width = 0;
  int height = 0;
};

class TextFitter {
 public:
  TextFitter();
  ~TextFitter();
  TextFitter(const TextFitter&) = delete;
  TextFitter& operator=(const TextFitter&) = delete;

  // index below the page's count of that kind (labels: below 16).
  TextRoom RoomFor(const Project& project, int page, PageItemKind kind, int index);
  // Whether it fits: the room within the box's width and height.
  bool Fits(const Project& project, int page, PageItemKind kind, int index, const ItemRect& box);

 private:
  std::unique_ptr<TextSurface> surface_;
};

}  // namespace brambling
