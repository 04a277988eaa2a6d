// "コマンド設定（メニューボタン）" / "コマンド設定（リンクボタン）": ten (four)
// rows of category, parameters and command code over CommandDialogModel,
// with "↑" "↓" (menu buttons), "ｲﾝｸﾘﾒﾝﾄ" and "複製". Every change goes to
// the model and the rows show what it holds.
#pragma once

#include <QDialog>
#include <vector>

#include "base/message_sink.h"
#include "edit/dialog_host.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace brambling {

class CommandDialog : public QDialog {
 public:
  // The rows edit request.values, the model, in place.
  CommandDialog(QWidget* parent, DialogRequest<CommandDialogModel>& request, MessageSink& messages);

  // "設定(&S)": closes when the request's submit accepts every row shown.
  void accept() override;

 private:
  struct Row {
    QLabel* number;
    QComboBox* category;
    QComboBox* parameter1;
    QComboBox* parameter2;
    QLineEdit* code;
  };
  void Refresh();
  void OnScrollUp();
  void OnScrollDown();
  void OnIncrement();
  void OnCopy();

  DialogRequest<CommandDialogModel>& request_;
  CommandDialogModel& model_;
  MessageSink& messages_;
  std::vector<Row> rows_;
};

}  // namespace brambling
