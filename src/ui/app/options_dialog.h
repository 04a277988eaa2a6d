// "オプション設定": shows EncodeOptionsValues (out-of-range fields repaired)
// and stores them on "設定(&S)"; "ﾃﾞﾌｫﾙﾄ設定(&D)" changes only the controls.
#pragma once

#include <QDialog>

#include "edit/encode_options_values.h"
#include "model/project.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace brambling {

class OptionsDialog : public QDialog {
 public:
  OptionsDialog(QWidget* parent, Project& project);

  EncodeOptionsValues Values() const;
  void Show(const EncodeOptionsValues& values);

  void accept() override;

 private:
  Project& project_;
  QRadioButton* quality_[3];   // 116 high, 117 middle, 118 low
  QRadioButton* tendency_[3];  // 119 sharp, 120 middle, 134 soft
  QComboBox* border_;
  QCheckBox* allowOverrun_;
  QComboBox* brightness_;
  QComboBox* contrast_;
  QComboBox* saturation_;
};

// 1 = OK (stored), 0 = cancelled.
int RunOptionsDialog(QWidget* parent, Project& project);

}  // namespace brambling
