// The two small dialogs of the item operations: the number of menu buttons
// to add or delete, and the text file to pour into item names.
#pragma once

#include <string>
#include <vector>

#include "edit/edit_messages.h"

namespace brambling {

// "追加するボタン数：" / "削除するボタン数：" with " 1" ... " m".
struct SeveralButtonsDialogValues {
  bool adding = true;
  int maximum = 1;      // m, what the caller allows
  int chosenEntry = 0;  // " 1" selected at first

  const char* Prompt() const { return adding ? kAddSeveralPrompt : kDeleteSeveralPrompt; }
  std::vector<std::string> Texts() const;
  int Count() const { return chosenEntry + 1; }
  bool operator==(const SeveralButtonsDialogValues&) const = default;
};

// "ﾌｧｲﾙ名：" and, for menu buttons, "ﾎﾞﾀﾝの並び：" "縦方向" / "横方向".
struct FlowInDialogValues {
  std::string fileName;  // CP932 DOS path
  bool withDirection = false;
  bool horizontal = false;  // "横方向"

  bool operator==(const FlowInDialogValues&) const = default;
};

}  // namespace brambling
