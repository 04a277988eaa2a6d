// The controls the item dialogs share: lists, number fields, R/G/B fields
// with a swatch, the font and the colour-and-decoration frames, the
// highlight frame, and the "設定(&S)" / "ｷｬﾝｾﾙ(&C)" row. Each maps one
// group of the values in src/edit to widgets and back.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "edit/button_dialog_values.h"
#include "edit/dialog_fields.h"
#include "edit/dialog_host.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brambling {

QComboBox* NewList(QWidget* parent, const char* name, const std::vector<std::string>& texts);
QLineEdit* NewEdit(QWidget* parent, const char* name);
// A number field some five digits wide.
QLineEdit* NewNumberEdit(QWidget* parent, const char* name);
QRadioButton* NewRadio(QWidget* parent, const char* name, const char* text);
QCheckBox* NewCheck(QWidget* parent, const char* name, const char* text);
QLabel* NewLabel(QWidget* parent, const char* text);
// "参照...": never the default button.
QPushButton* NewBrowseButton(QWidget* parent, const char* name);
QGroupBox* NewFrame(QWidget* parent, const char* name, const char* title);
// A row of widgets (nullptr: a stretch) in one layout.
QBoxLayout* NewRow(std::initializer_list<QWidget*> widgets);

// Project texts are CP932; the controls show UTF-8. A character CP932
// cannot hold becomes "?", the rest of the text stays.
QString FromProjectText(const std::string& cp932);
std::string ToProjectText(const QString& text);

// "設定(&S)": the request's submit on what the controls hold; when it
// accepts, the request keeps those values and the dialog may close.
template <class Values>
bool Submit(DialogRequest<Values>& request, Values values) {
  if (!request.submit || !request.submit(values)) return false;
  request.values = std::move(values);
  return true;
}

// "設定(&S)" (the default button, id1) and "ｷｬﾝｾﾙ(&C)" (id2, also Esc)
// right-aligned; ok goes to accept, cancel to reject.
QBoxLayout* NewOkCancelRow(QDialog* dialog, const char* okText = "設定(&S)");

// "R：" "G：" "B：", three characters wide each, and a swatch of the colour.
class ColourFieldsRow : public QWidget {
 public:
  // Object names prefix + "Red", "Green", "Blue", "Swatch".
  ColourFieldsRow(QWidget* parent, const QString& prefix);
  ColourFields Fields() const;
  void Show(const ColourFields& fields);

 private:
  void UpdateSwatch();
  QLineEdit* red_;
  QLineEdit* green_;
  QLineEdit* blue_;
  QFrame* swatch_;
};

// The appearance of a label, the menu buttons or the link buttons, in two
// frames: the font (name, size, the caller's individual size, margin,
// styles) and the colours with the decoration.
class AppearanceControls {
 public:
  // sizeLabel: the text before the size list ("ｻｲｽﾞ：", or "共通：").
  AppearanceControls(QDialog* dialog, const char* sizeLabel);
  // individualSize: the buttons' "個別★" list, or nullptr.
  QGroupBox* FontFrame(QComboBox* individualSize);
  QGroupBox* ColourFrame();

  AppearanceFields Fields() const;
  void Show(const AppearanceFields& fields);

 private:
  // "強調幅：" only with "3D強調", "種類：" only with "太枠".
  void UpdateEnabled();

  QDialog* dialog_;
  const char* sizeLabel_;
  std::vector<std::string> fontNames_;
  QComboBox* font_;
  QComboBox* fontSize_;
  QLineEdit* leftMargin_;
  std::array<QCheckBox*, kStyleFlagCount> style_;
  ColourFieldsRow* textColour_;
  ColourFieldsRow* backColour_;
  QComboBox* transparency_;
  QButtonGroup* decoration_;
  std::array<QRadioButton*, kDecorationKindCount> decorationRadios_;
  QComboBox* emphasisWidth_;
  QComboBox* frameKind_;
};

// The selected and activated colours with their transparencies, the
// caller's forced-select list and the highlight kind.
class HighlightControls {
 public:
  explicit HighlightControls(QDialog* dialog);
  // forcedSelect: the menu buttons' "強制選択ﾎﾞﾀﾝ番号：" list, or nullptr.
  QGroupBox* Frame(QComboBox* forcedSelect);

  HighlightFields Fields() const;
  void Show(const HighlightFields& fields);

 private:
  QDialog* dialog_;
  ColourFieldsRow* selectColour_;
  QComboBox* selectTransparency_;
  ColourFieldsRow* activateColour_;
  QComboBox* activateTransparency_;
  QComboBox* highlight_;
};

}  // namespace brambling
