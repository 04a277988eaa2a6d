#include "ui/app/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {
namespace {

// The group's value of its checked radio (2, 1, 0 in order), -1 for none.
int CheckedValue(QRadioButton* const (&radios)[3]) {
  for (int i = 0; i < 3; ++i)
    if (radios[i]->isChecked()) return 2 - i;
  return -1;
}

// Clears the group, then checks the radio of value (none for -1). The
// exclusive group is switched off while all three are cleared.
void CheckValue(QRadioButton* const (&radios)[3], int value) {
  QButtonGroup* group = radios[0]->group();
  if (group) group->setExclusive(false);
  for (int i = 0; i < 3; ++i) radios[i]->setChecked(2 - i == value);
  if (group) group->setExclusive(true);
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent, Project& project) : QDialog(parent), project_(project) {
  setObjectName("optionsDialog");
  setWindowTitle("オプション設定");
  setFont(QFont("IPAGothic", 12));  // the template's "ＭＳ ゴシック" 12

  auto* qualityFrame = NewPanel(this, "qualityFrame");
  auto* qualityGrid = new QGridLayout(qualityFrame);
  quality_[0] = NewRadio(qualityFrame, "id116", "高画質（通常）");
  quality_[1] = NewRadio(qualityFrame, "id117", "中画質");
  quality_[2] = NewRadio(qualityFrame, "id118", "低画質");
  tendency_[0] = NewRadio(qualityFrame, "id119", "ｼｬｰﾌﾟ（通常）");
  tendency_[1] = NewRadio(qualityFrame, "id120", "ﾐﾄﾞﾙ");
  tendency_[2] = NewRadio(qualityFrame, "id134", "ｿﾌﾄ");
  NewRadioGroup(this, {quality_[0], quality_[1], quality_[2]});
  NewRadioGroup(this, {tendency_[0], tendency_[1], tendency_[2]});
  qualityGrid->addWidget(new QLabel("画像品質 ：", qualityFrame), 0, 0);
  qualityGrid->addWidget(new QLabel("画質傾向 ：", qualityFrame), 1, 0);
  for (int i = 0; i < 3; ++i) {
    qualityGrid->addWidget(quality_[i], 0, 1 + i, Qt::AlignLeft);
    qualityGrid->addWidget(tendency_[i], 1, 1 + i, Qt::AlignLeft);
  }
  border_ = NewList(qualityFrame, "id125", BorderEntryTexts());
  auto* borderRow = new QHBoxLayout;
  borderRow->addWidget(border_);
  borderRow->addWidget(new QLabel("ﾄﾞｯﾄ（推奨値=20～30）", qualityFrame));
  borderRow->addStretch();
  qualityGrid->addWidget(new QLabel("TVの不可視領域  ：", qualityFrame), 2, 0);
  qualityGrid->addLayout(borderRow, 2, 1, 1, 3);
  allowOverrun_ = NewCheck(qualityFrame, "id126", "微少領域の符号量超過を許す（規格外）");
  qualityGrid->addWidget(allowOverrun_, 3, 0, 1, 4);

  auto* correctionFrame = NewPanel(this, "correctionFrame");
  auto* correctionRow = new QHBoxLayout(correctionFrame);
  brightness_ = NewList(correctionFrame, "id127", CorrectionEntryTexts());
  contrast_ = NewList(correctionFrame, "id128", CorrectionEntryTexts());
  saturation_ = NewList(correctionFrame, "id129", CorrectionEntryTexts());
  correctionRow->addWidget(new QLabel("明るさ：", correctionFrame));
  correctionRow->addWidget(brightness_);
  correctionRow->addSpacing(12);
  correctionRow->addWidget(new QLabel("ｺﾝﾄﾗｽﾄ：", correctionFrame));
  correctionRow->addWidget(contrast_);
  correctionRow->addSpacing(12);
  correctionRow->addWidget(new QLabel("色の濃さ：", correctionFrame));
  correctionRow->addWidget(saturation_);
  correctionRow->addStretch();

  auto* defaults = NewCommandButton(this, "id130", "ﾃﾞﾌｫﾙﾄ設定(&D)");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("《画質設定》", this));
  layout->addWidget(qualityFrame);
  layout->addWidget(new QLabel("《画像補正》", this));
  layout->addWidget(correctionFrame);
  layout->addLayout(NewOkCancelRow(this, "設定(&S)", defaults));

  connect(defaults, &QPushButton::clicked, this, [this] {
    EncodeOptionsValues values = Values();
    ApplyEncodeOptionsDefaults(values);
    Show(values);
  });

  Show(EncodeOptionsValuesOf(project_));
}

EncodeOptionsValues OptionsDialog::Values() const {
  EncodeOptionsValues values;
  values.pictureQuality = CheckedValue(quality_);
  values.qualityTendency = CheckedValue(tendency_);
  values.borderEntry = border_->currentIndex();
  values.allowOverrun = allowOverrun_->isChecked();
  values.brightnessEntry = brightness_->currentIndex();
  values.contrastEntry = contrast_->currentIndex();
  values.saturationEntry = saturation_->currentIndex();
  return values;
}

void OptionsDialog::Show(const EncodeOptionsValues& values) {
  CheckValue(quality_, values.pictureQuality);
  CheckValue(tendency_, values.qualityTendency);
  border_->setCurrentIndex(values.borderEntry);
  allowOverrun_->setChecked(values.allowOverrun);
  brightness_->setCurrentIndex(values.brightnessEntry);
  contrast_->setCurrentIndex(values.contrastEntry);
  saturation_->setCurrentIndex(values.saturationEntry);
}

void OptionsDialog::accept() {
  StoreEncodeOptions(Values(), project_);
  QDialog::accept();
}

int RunOptionsDialog(QWidget* parent, Project& project) {
  OptionsDialog dialog(parent, project);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace brambling
