// The context menu of each hit on the canvas, as data: the entries with
// their exact texts (numbers filled in: "%u" shows the item's number, the
// "追加" entries the number after it) and the operation each starts.
#pragma once

#include <string>
#include <vector>

#include "edit/edit_commands.h"
#include "edit/hit_testing.h"
#include "model/project.h"

namespace brambling {

struct MenuEntry {
  std::string text;  // UTF-8; empty for a separator
  EditCommand command = EditCommand::None;
  int item = -1;  // the item the operation acts on (0-based)

  bool separator() const { return command == EditCommand::None; }
  bool operator==(const MenuEntry&) const = default;
};

// The label, menu-button or link-button menu of a hit item, or the page
// menu for ItemKind::None (empty canvas; the caller shows nothing outside
// the canvas).
std::vector<MenuEntry> ContextMenuOf(const MenuPage& page, const Hit& hit);

// The entry text without its trailing "...": what an undo step is called.
std::string StepLabelOf(const std::string& entryText);

}  // namespace brambling
