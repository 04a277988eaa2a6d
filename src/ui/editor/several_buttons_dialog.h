// "メニューボタンの追加（複数個）" / "メニューボタンの削除（複数個）": how many
// menu buttons to add or delete, " 1" ... " m".
#pragma once

#include <QDialog>

#include "edit/dialog_host.h"

class QComboBox;

namespace brambling {

class SeveralButtonsDialog : public QDialog {
 public:
  SeveralButtonsDialog(QWidget* parent, DialogRequest<SeveralButtonsDialogValues>& request);

  SeveralButtonsDialogValues Values() const;
  // "実行(&G)": closes when the request's submit accepts the count.
  void accept() override;

 private:
  DialogRequest<SeveralButtonsDialogValues>& request_;
  QComboBox* count_;
};

}  // namespace brambling
