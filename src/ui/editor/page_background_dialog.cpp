#include "ui/editor/page_background_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/app/path_choosers.h"
#include "ui/controls/dialog_controls.h"

namespace brambling {

PageBackgroundDialog::PageBackgroundDialog(QWidget* parent, DialogRequest<PageBackgroundDialogValues>& request,
                                           const HostContext& host)
    : QDialog(parent), request_(request), host_(host) {
  setObjectName("pageBackgroundDialog");
  setWindowTitle(QString::fromStdString(request.title));

  usePicture_ = NewRadio(this, "pictureRadio", "JPEG/BMPﾌｧｲﾙ指定");
  path_ = NewEdit(this, "picturePathEdit");
  MakePathField(path_, host_.drives);
  path_->setMinimumWidth(path_->fontMetrics().horizontalAdvance('0') * 40);
  browse_ = NewBrowseButton(this, "browseButton");
  useColour_ = NewRadio(this, "colourRadio", "RGB固定色指定");
  colour_ = new ColourFieldsRow(this, "colour");
  NewRadioGroup(this, {usePicture_, useColour_});

  QGroupBox* frame = NewFrame(this, "backgroundFrame", "背景");
  auto* grid = new QGridLayout(frame);
  grid->addWidget(usePicture_, 0, 0, 1, 2, Qt::AlignLeft);
  grid->setColumnMinimumWidth(0, 20);
  grid->addLayout(NewRow({path_, browse_}), 1, 1);
  grid->addWidget(useColour_, 2, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(colour_, 3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(NewOkCancelRow(this));

  connect(usePicture_, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  Show(request.values);
}

PageBackgroundDialogValues PageBackgroundDialog::Values() const {
  PageBackgroundDialogValues values;
  values.usePicture = usePicture_->isChecked();
  values.path = PathOfField(path_, host_.drives);
  values.colour = colour_->Fields();
  return values;
}

void PageBackgroundDialog::Show(const PageBackgroundDialogValues& values) {
  usePicture_->setChecked(values.usePicture);
  useColour_->setChecked(!values.usePicture);
  path_->setText(FromProjectText(values.path));
  colour_->Show(values.colour);
  UpdateEnabled();
}

void PageBackgroundDialog::UpdateEnabled() {
  const PageBackgroundDialogValues values = Values();
  path_->setEnabled(values.PathEnabled());
  browse_->setEnabled(values.PathEnabled());
  colour_->setEnabled(values.ColourEnabled());
}

void PageBackgroundDialog::OnBrowse() {
  std::string path = PathOfField(path_, host_.drives);
  if (ChooseFile(this, host_, "ページ背景画像選択", path, "*.BMP", "*.JPG")) path_->setText(FromProjectText(path));
}

void PageBackgroundDialog::accept() {
  if (Submit(this, request_, Values())) QDialog::accept();
}

}  // namespace brambling
