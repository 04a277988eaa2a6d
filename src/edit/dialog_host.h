// How an operation opens a dialog: it says which dialog, with which title,
// on which page and item, with the values it opens with, and what
// "設定(&S)" (or "実行(&G)", "読み込み実行(&G)") does: submit checks and
// stores, and a false answer (its message shown) keeps the dialog open.
// The GUI shows a QDialog; tests answer from a script.
#pragma once

#include <functional>
#include <string>

#include "edit/background_dialog_values.h"
#include "edit/button_dialog_values.h"
#include "edit/command_dialog_values.h"
#include "edit/label_dialog_values.h"
#include "edit/small_dialog_values.h"

namespace brambling {

enum class DialogKind {
  PageBackground,
  Label,
  MenuButtons,
  LinkButtons,
  SeveralMenuButtons,
  LabelFlowIn,
  MenuButtonFlowIn,
  MenuButtonCommands,
  LinkButtonCommands,
};

template <class Values>
struct DialogRequest {
  DialogKind kind;
  std::string title;  // UTF-8
  int page = -1;
  int item = -1;  // the item the dialog is on (0-based), -1 for the page
  Values values;  // what the dialog opens with; it edits them
  std::function<bool(Values&)> submit;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // True when the dialog closed through a submit that answered true;
  // false for "ｷｬﾝｾﾙ(&C)" or the close box.
  virtual bool Run(DialogRequest<PageBackgroundDialogValues>& request) = 0;
  virtual bool Run(DialogRequest<LabelDialogValues>& request) = 0;
  virtual bool Run(DialogRequest<MenuButtonDialogValues>& request) = 0;
  virtual bool Run(DialogRequest<LinkButtonDialogValues>& request) = 0;
  virtual bool Run(DialogRequest<SeveralButtonsDialogValues>& request) = 0;
  virtual bool Run(DialogRequest<FlowInDialogValues>& request) = 0;
  // The rows' own buttons ("↑", "↓", "ｲﾝｸﾘﾒﾝﾄ", "複製") act on the model;
  // "設定(&S)" is submit.
  virtual bool Run(DialogRequest<CommandDialogModel>& request) = 0;
};

}  // namespace brambling
