#include "ui/editor/link_button_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {

LinkButtonDialog::LinkButtonDialog(QWidget* parent, DialogRequest<LinkButtonDialogValues>& request)
    : QDialog(parent), request_(request) {
  setObjectName("linkButtonDialog");
  setWindowTitle(QString::fromStdString(request.title));

  name_ = NewEdit(this, "nameEdit");
  name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance('0') * 30);
  x_ = NewNumberEdit(this, "xEdit");
  y_ = NewNumberEdit(this, "yEdit");
  width_ = NewNumberEdit(this, "widthEdit");
  height_ = NewNumberEdit(this, "heightEdit");
  gapX_ = NewNumberEdit(this, "gapXEdit");
  individualSize_ = NewList(this, "individualSizeList", IndividualSizeTexts());
  appearance_ = std::make_unique<AppearanceControls>(this, "共通：");
  highlight_ = std::make_unique<HighlightControls>(this);

  QGroupBox* geometry = NewFrame(this, "geometryFrame", "名称・座標");
  auto* grid = new QGridLayout(geometry);
  int row = 0;
  AddLabelledRow(grid, row, geometry, "ﾎﾞﾀﾝ名★：", name_);
  AddLabelledRow(grid, row, geometry, "起点座標   X：", {x_, NewLabel(geometry, "Y："), y_, nullptr});
  grid->addWidget(NewLabel(geometry, kLinkOriginNote), row++, 1);
  AddLabelledRow(grid, row, geometry, "ｻｲｽﾞ X：", {width_, NewLabel(geometry, "Y："), height_, nullptr});
  AddLabelledRow(grid, row, geometry, "項目間余白 X：", {gapX_, nullptr});

  // Made in this order, which is the order Tab follows.
  QGroupBox* font = appearance_->FontFrame(individualSize_);
  QGroupBox* colour = appearance_->ColourFrame();
  QGroupBox* highlight = highlight_->Frame(nullptr);
  LayOutItemDialog(this, {geometry, font}, {colour, highlight}, kLinkButtonFootnote);

  Show(request.values);
}

LinkButtonDialog::~LinkButtonDialog() = default;

LinkButtonDialogValues LinkButtonDialog::Values() const {
  LinkButtonDialogValues values;
  values.name = ToProjectText(name_->text());
  values.x = x_->text().toStdString();
  values.y = y_->text().toStdString();
  values.width = width_->text().toStdString();
  values.height = height_->text().toStdString();
  values.gapX = gapX_->text().toStdString();
  values.appearance = appearance_->Fields();
  values.individualSizeEntry = std::max(individualSize_->currentIndex(), 0);
  values.highlight = highlight_->Fields();
  return values;
}

void LinkButtonDialog::Show(const LinkButtonDialogValues& values) {
  name_->setText(FromProjectText(values.name));
  x_->setText(QString::fromStdString(values.x));
  y_->setText(QString::fromStdString(values.y));
  width_->setText(QString::fromStdString(values.width));
  height_->setText(QString::fromStdString(values.height));
  gapX_->setText(QString::fromStdString(values.gapX));
  appearance_->Show(values.appearance);
  individualSize_->setCurrentIndex(values.individualSizeEntry);
  highlight_->Show(values.highlight);
}

void LinkButtonDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
