// "テキストの流し込み": the text file whose lines become item names and,
// for menu buttons, the direction "縦方向" / "横方向" they fill.
#pragma once

#include <QDialog>

#include "edit/dialog_host.h"
#include "platform/host_paths.h"

class QLineEdit;
class QRadioButton;

namespace brambling {

class FlowInDialog : public QDialog {
 public:
  FlowInDialog(QWidget* parent, DialogRequest<FlowInDialogValues>& request, const HostContext& host);

  FlowInDialogValues Values() const;
  // "読み込み実行(&G)": closes when the request's submit read the file.
  void accept() override;

 private:
  void OnBrowse();

  DialogRequest<FlowInDialogValues>& request_;
  const HostContext& host_;
  QLineEdit* fileName_;
  QRadioButton* vertical_ = nullptr;
  QRadioButton* horizontal_ = nullptr;
};

}  // namespace brambling
