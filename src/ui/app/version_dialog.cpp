#include "ui/app/version_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef BRAMBLING_VERSION
#define BRAMBLING_VERSION "0"
#endif

namespace brambling {

namespace {
// The build's version, as `brambling --version` and the package name it.
constexpr const char* kProgramVersion = BRAMBLING_VERSION;
}  // namespace

void RunVersionDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("versionDialog");
  dialog.setWindowTitle("ﾊﾞｰｼﾞｮﾝ情報");
  auto* layout = new QVBoxLayout(&dialog);
  auto* name = new QLabel(kProgramCaption, &dialog);
  name->setObjectName("programName");
  layout->addWidget(name);
  auto* version = new QLabel(QString("バージョン %1").arg(kProgramVersion), &dialog);
  version->setObjectName("programVersion");
  layout->addWidget(version);
  layout->addWidget(new QLabel("DVD-Video メニュー作成ツール", &dialog));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.exec();
}

}  // namespace brambling
