#include "ui/editor/flow_in_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/app/path_choosers.h"
#include "ui/controls/dialog_controls.h"

namespace brambling {

FlowInDialog::FlowInDialog(QWidget* parent, DialogRequest<FlowInDialogValues>& request, const HostContext& host)
    : QDialog(parent), request_(request), host_(host) {
  setObjectName("flowInDialog");
  setWindowTitle(QString::fromStdString(request.title));
  fileName_ = NewEdit(this, "fileNameEdit");
  MakePathField(fileName_, host_.drives);
  fileName_->setMinimumWidth(fileName_->fontMetrics().horizontalAdvance('0') * 40);
  fileName_->setText(FromProjectText(request.values.fileName));
  QPushButton* browse = NewBrowseButton(this, "browseButton");

  auto* grid = new QGridLayout;
  grid->addWidget(NewLabel(this, "ﾌｧｲﾙ名："), 0, 0);
  grid->addLayout(NewRow({fileName_, browse}), 0, 1);
  if (request.values.withDirection) {
    vertical_ = NewRadio(this, "verticalRadio", "縦方向");
    horizontal_ = NewRadio(this, "horizontalRadio", "横方向");
    NewRadioGroup(this, {vertical_, horizontal_});
    vertical_->setChecked(!request.values.horizontal);
    horizontal_->setChecked(request.values.horizontal);
    grid->addWidget(NewLabel(this, "ﾎﾞﾀﾝの並び："), 1, 0);
    grid->addLayout(NewRow({vertical_, horizontal_, nullptr}), 1, 1);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(NewOkCancelRow(this, "読み込み実行(&G)"));
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

FlowInDialogValues FlowInDialog::Values() const {
  FlowInDialogValues values = request_.values;
  values.fileName = PathOfField(fileName_, host_.drives);
  if (horizontal_) values.horizontal = horizontal_->isChecked();
  return values;
}

void FlowInDialog::OnBrowse() {
  std::string path = PathOfField(fileName_, host_.drives);
  if (ChooseFile(this, host_, "テキストファイル選択", path, "*.txt", "")) fileName_->setText(FromProjectText(path));
}

void FlowInDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
