// The command dialogs "コマンド設定（メニューボタン）" and
// "コマンド設定（リンクボタン）": a working copy of the SlotCommand records
// of all menu buttons (link buttons) of a page, shown ten (four) rows at a
// time from the top row T, with every rule of the rows, the scroll buttons,
// "ｲﾝｸﾘﾒﾝﾄ", "複製" and "設定(&S)". The dialog widget only shows the rows
// and forwards what the user chose.
#pragma once

#include <string>
#include <vector>

#include "base/message_sink.h"
#include "edit/edit_messages.h"
#include "model/project.h"
#include "nav/button_command.h"

namespace brambling {

// Control ids of one row.
struct CommandRowIds {
  int number, category, parameter1, parameter2, code;
};
inline constexpr CommandRowIds kCommandRowIds[10] = {
    {1000, 101, 102, 103, 104}, {1001, 125, 144, 159, 178}, {1002, 124, 143, 158, 177}, {1003, 123, 142, 157, 176},
    {1004, 122, 141, 156, 175}, {1005, 121, 140, 155, 174}, {1006, 120, 139, 154, 173}, {1007, 119, 138, 153, 172},
    {1008, 118, 137, 152, 171}, {1009, 117, 136, 151, 170},
};
// Buttons: menu variant "↑" 105, "↓" 106, "ｲﾝｸﾘﾒﾝﾄ" 107, "複製" 108; link
// variant "ｲﾝｸﾘﾒﾝﾄ" 105, "複製" 106; both "設定(&S)" 1 and "ｷｬﾝｾﾙ(&C)" 2.
struct CommandDialogButtonIds {
  int up, down, increment, copy;  // up and down are 0 where the variant has none
};
CommandDialogButtonIds CommandDialogButtonIdsOf(CommandDialogKind kind);

// What one row shows. Past the last button every list holds "－", the code
// box "－", and all four controls are disabled.
struct CommandRowView {
  std::string number;  // "◆%02u" on the clicked button, else "  %02u"
  bool inUse = false;
  std::vector<std::string> categories;
  int categorySelected = -1;  // -1: no entry shows the stored value
  ParameterList parameter1;
  int parameter1Selected = 0;
  ParameterList parameter2;
  int parameter2Selected = 0;
  std::string code;
  bool codeEditable = false;  // category 16 only; read-only output otherwise
};

class CommandDialogModel {
 public:
  // button: the clicked button, 0-based within its kind.
  CommandDialogModel(const Project& project, CommandDialogKind kind, int page, int button);

  CommandDialogKind kind() const { return kind_; }
  const char* Title() const;
  int page() const { return page_; }
  int clicked() const { return clicked_; }
  int top() const { return top_; }
  int RowCount() const { return rows_; }
  const CommandRowView& Row(int r) const { return views_[r]; }
  const std::vector<SlotCommand>& records() const { return records_; }

  void ChangeCategory(int row, int category);
  void ChangeParameter1(int row, int entry);
  void ChangeParameter2(int row, int entry);
  // What the user typed into a code box; read at the next validation.
  void TypeCode(int row, const std::string& text);

  // "↑" / "↓": validate the rows shown (its message and false when one is
  // refused), then move the window by five rows where it can.
  bool ScrollUp(MessageSink& sink);
  bool ScrollDown(MessageSink& sink);
  // "ｲﾝｸﾘﾒﾝﾄ" and "複製", from record 0.
  void Increment();
  void Copy();
  // "設定(&S)": true when every row shown is accepted (the dialog ends with set).
  bool Set(MessageSink& sink);

  // Writes all records back into the page's slots (the caller after set).
  void StoreInto(Project& project) const;

 private:
  void RefreshRows();
  void FillParameters(int row);
  void FillSecond(int row);
  void UpdateCode(int row);
  bool ValidateRows(MessageSink& sink);
  SlotCommand* RecordOf(int row);

  CommandDialogKind kind_;
  int page_;
  int clicked_;
  int rows_;
  int top_ = 0;
  int menuButtonCount_ = 0;
  bool titleSetPage_ = false;
  int vtsIndex_ = 0;
  std::vector<SlotCommand> records_;
  std::vector<CommandRowView> views_;
};

}  // namespace brambling
