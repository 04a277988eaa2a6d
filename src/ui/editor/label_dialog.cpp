#include "ui/editor/label_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/path_choosers.h"
#include "ui/controls/dialog_controls.h"

namespace brambling {

LabelDialog::LabelDialog(QWidget* parent, DialogRequest<LabelDialogValues>& request, const HostContext& host)
    : QDialog(parent), request_(request), host_(host) {
  setObjectName("labelDialog");
  setWindowTitle(QString::fromStdString(request.title));

  text_ = NewEdit(this, "nameEdit");
  text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance('0') * 36);
  x_ = NewNumberEdit(this, "xEdit");
  y_ = NewNumberEdit(this, "yEdit");
  width_ = NewNumberEdit(this, "widthEdit");
  height_ = NewNumberEdit(this, "heightEdit");
  appearance_ = std::make_unique<AppearanceControls>(this, "ｻｲｽﾞ：");
  usePicture_ = NewCheck(this, "pictureCheck", "ラベル用背景画像(JPEG/BMP)使用");
  picturePath_ = NewEdit(this, "picturePathEdit");
  MakePathField(picturePath_, host_.drives);
  browse_ = NewBrowseButton(this, "browseButton");

  QGroupBox* geometry = NewFrame(this, "geometryFrame", "名称・座標");
  auto* grid = new QGridLayout(geometry);
  grid->addWidget(NewLabel(geometry, "ﾗﾍﾞﾙ名  ："), 0, 0);
  grid->addWidget(text_, 0, 1);
  grid->addWidget(NewLabel(geometry, "起点座標 X："), 1, 0);
  grid->addLayout(NewRow({x_, NewLabel(geometry, "Y："), y_, nullptr}), 1, 1);
  grid->addWidget(NewLabel(geometry, "ｻｲｽﾞ X："), 2, 0);
  grid->addLayout(NewRow({width_, NewLabel(geometry, "Y："), height_, nullptr}), 2, 1);

  QGroupBox* picture = NewFrame(this, "pictureFrame", "背景画像");
  auto* pictureLayout = new QVBoxLayout(picture);
  pictureLayout->addWidget(usePicture_);
  pictureLayout->addLayout(NewRow({picturePath_, browse_}));

  // Made in this order, which is the order Tab follows.
  QGroupBox* font = appearance_->FontFrame(nullptr);
  QGroupBox* colour = appearance_->ColourFrame();
  LayOutItemDialog(this, {geometry, font, picture}, {colour});

  connect(usePicture_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  Show(request.values);
}

LabelDialog::~LabelDialog() = default;

LabelDialogValues LabelDialog::Values() const {
  LabelDialogValues values;
  values.text = ToProjectText(text_->text());
  values.x = x_->text().toStdString();
  values.y = y_->text().toStdString();
  values.width = width_->text().toStdString();
  values.height = height_->text().toStdString();
  values.appearance = appearance_->Fields();
  values.usePicture = usePicture_->isChecked();
  values.picturePath = PathOfField(picturePath_, host_.drives);
  return values;
}

void LabelDialog::Show(const LabelDialogValues& values) {
  text_->setText(FromProjectText(values.text));
  x_->setText(QString::fromStdString(values.x));
  y_->setText(QString::fromStdString(values.y));
  width_->setText(QString::fromStdString(values.width));
  height_->setText(QString::fromStdString(values.height));
  appearance_->Show(values.appearance);
  usePicture_->setChecked(values.usePicture);
  picturePath_->setText(FromProjectText(values.picturePath));
  UpdateEnabled();
}

void LabelDialog::UpdateEnabled() {
  const bool enabled = Values().PicturePathEnabled();
  picturePath_->setEnabled(enabled);
  browse_->setEnabled(enabled);
}

void LabelDialog::OnBrowse() {
  std::string path = PathOfField(picturePath_, host_.drives);
  if (ChooseFile(this, host_, "ラベル背景画像選択", path, "*.BMP", "*.JPG"))
    picturePath_->setText(FromProjectText(path));
}

void LabelDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
