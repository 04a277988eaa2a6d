#include "ui/editor/menu_button_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {

MenuButtonDialog::MenuButtonDialog(QWidget* parent, DialogRequest<MenuButtonDialogValues>& request)
    : QDialog(parent), request_(request) {
  setObjectName("menuButtonDialog");
  setWindowTitle(QString::fromStdString(request.title));

  name_ = NewEdit(this, "nameEdit");
  name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance('0') * 30);
  x_ = NewNumberEdit(this, "xEdit");
  y_ = NewNumberEdit(this, "yEdit");
  width_ = NewNumberEdit(this, "widthEdit");
  height_ = NewNumberEdit(this, "heightEdit");
  itemsPerLineLabel_ = new QLabel(this);
  itemsPerLineLabel_->setObjectName("itemsPerLineLabel");
  itemsPerLine_ = NewList(this, "itemsPerLineList", ItemsPerLineTexts());
  horizontal_ = NewCheck(this, "horizontalCheck", "横並び");
  gapX_ = NewNumberEdit(this, "gapXEdit");
  gapY_ = NewNumberEdit(this, "gapYEdit");
  individualSize_ = NewList(this, "individualSizeList", IndividualSizeTexts());
  forcedSelect_ = NewList(this, "forcedSelectList", ForcedSelectTexts());
  appearance_ = std::make_unique<AppearanceControls>(this, "共通：");
  highlight_ = std::make_unique<HighlightControls>(this);

  QGroupBox* geometry = NewFrame(this, "geometryFrame", "名称・座標");
  auto* grid = new QGridLayout(geometry);
  int row = 0;
  AddLabelledRow(grid, row, geometry, "ﾎﾞﾀﾝ名★：", name_);
  AddLabelledRow(grid, row, geometry, "起点座標   X：", {x_, NewLabel(geometry, "Y："), y_, nullptr});
  AddLabelledRow(grid, row, geometry, "ｻｲｽﾞ X：", {width_, NewLabel(geometry, "Y："), height_, nullptr});
  grid->addWidget(itemsPerLineLabel_, row, 0);
  grid->addLayout(NewRow({itemsPerLine_, horizontal_, nullptr}), row++, 1);
  AddLabelledRow(grid, row, geometry, "項目間余白 X：", {gapX_, NewLabel(geometry, "Y："), gapY_, nullptr});

  // Made in this order, which is the order Tab follows.
  QGroupBox* font = appearance_->FontFrame(individualSize_);
  QGroupBox* colour = appearance_->ColourFrame();
  QGroupBox* highlight = highlight_->Frame(forcedSelect_);
  LayOutItemDialog(this, {geometry, font}, {colour, highlight}, kMenuButtonFootnote);

  connect(horizontal_, &QCheckBox::toggled, this, [this] { UpdateItemsPerLineLabel(); });
  Show(request.values);
}

MenuButtonDialog::~MenuButtonDialog() = default;

MenuButtonDialogValues MenuButtonDialog::Values() const {
  MenuButtonDialogValues values;
  values.name = ToProjectText(name_->text());
  values.x = x_->text().toStdString();
  values.y = y_->text().toStdString();
  values.width = width_->text().toStdString();
  values.height = height_->text().toStdString();
  values.itemsPerLineEntry = std::max(itemsPerLine_->currentIndex(), 0);
  values.horizontal = horizontal_->isChecked();
  values.gapX = gapX_->text().toStdString();
  values.gapY = gapY_->text().toStdString();
  values.appearance = appearance_->Fields();
  values.individualSizeEntry = std::max(individualSize_->currentIndex(), 0);
  values.highlight = highlight_->Fields();
  values.forcedSelectEntry = std::max(forcedSelect_->currentIndex(), 0);
  return values;
}

void MenuButtonDialog::Show(const MenuButtonDialogValues& values) {
  name_->setText(FromProjectText(values.name));
  x_->setText(QString::fromStdString(values.x));
  y_->setText(QString::fromStdString(values.y));
  width_->setText(QString::fromStdString(values.width));
  height_->setText(QString::fromStdString(values.height));
  itemsPerLine_->setCurrentIndex(values.itemsPerLineEntry);
  horizontal_->setChecked(values.horizontal);
  gapX_->setText(QString::fromStdString(values.gapX));
  gapY_->setText(QString::fromStdString(values.gapY));
  appearance_->Show(values.appearance);
  individualSize_->setCurrentIndex(values.individualSizeEntry);
  highlight_->Show(values.highlight);
  forcedSelect_->setCurrentIndex(values.forcedSelectEntry);
  UpdateItemsPerLineLabel();
}

void MenuButtonDialog::UpdateItemsPerLineLabel() {
  itemsPerLineLabel_->setText(QString::fromUtf8(Values().ItemsPerLineLabel()));
}

void MenuButtonDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
