#include "ui/app/version_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brambling {

void RunVersionDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("versionDialog");
  dialog.setWindowTitle("ﾊﾞｰｼﾞｮﾝ情報");
  auto* layout = new QVBoxLayout(&dialog);
  auto* name = new QLabel(kProgramCaption, &dialog);
  name->setObjectName("programName");
  layout->addWidget(name);
  layout->addWidget(new QLabel("DVD-Video メニュー作成ツール", &dialog));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.exec();
}

}  // namespace brambling
