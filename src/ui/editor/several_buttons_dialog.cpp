#include "ui/editor/several_buttons_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {

SeveralButtonsDialog::SeveralButtonsDialog(QWidget* parent, DialogRequest<SeveralButtonsDialogValues>& request)
    : QDialog(parent), request_(request) {
  setObjectName("severalButtonsDialog");
  setWindowTitle(QString::fromStdString(request.title));
  count_ = NewList(this, "countList", request.values.Texts());
  count_->setCurrentIndex(request.values.chosenEntry);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(NewRow({NewLabel(this, request.values.Prompt()), count_, nullptr}));
  layout->addLayout(NewOkCancelRow(this, "実行(&G)"));
}

SeveralButtonsDialogValues SeveralButtonsDialog::Values() const {
  SeveralButtonsDialogValues values = request_.values;
  values.chosenEntry = std::max(count_->currentIndex(), 0);
  return values;
}

void SeveralButtonsDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
