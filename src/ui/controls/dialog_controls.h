// The controls every dialog shares: lists, radio groups, number fields,
// path fields, R/G/B fields with a swatch, the font and the
// colour-and-decoration frames, the highlight frame, and the "設定(&S)" /
// "ｷｬﾝｾﾙ(&C)" row. Each maps one group of the values in src/edit to widgets
// and back, so a dialog file reads as its layout and its values.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "base/message_sink.h"
#include "edit/button_dialog_values.h"
#include "edit/dialog_fields.h"
#include "edit/dialog_host.h"
#include "platform/host_paths.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFont;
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
// A number field some `digits` digits wide; maxLength 0: no limit on what
// is typed (the values' rules clamp it).
QLineEdit* NewNumberEdit(QWidget* parent, const char* name, int digits = 5, int maxLength = 0);
QRadioButton* NewRadio(QWidget* parent, const char* name, const char* text);
// The radios as one exclusive group.
QButtonGroup* NewRadioGroup(QWidget* parent, std::initializer_list<QRadioButton*> radios);
// A button beside the dialog's "設定(&S)" ("ﾃﾞﾌｫﾙﾄ設定(&D)"): never the default.
QPushButton* NewCommandButton(QWidget* parent, const char* name, const char* text);
QCheckBox* NewCheck(QWidget* parent, const char* name, const char* text);
QLabel* NewLabel(QWidget* parent, const char* text);
// "参照...": never the default button.
QPushButton* NewBrowseButton(QWidget* parent, const char* name);
QGroupBox* NewFrame(QWidget* parent, const char* name, const char* title);
// A plain panel (its title is a label above it).
QFrame* NewPanel(QWidget* parent, const char* name);
// A row of widgets (nullptr: a stretch) in one layout.
QBoxLayout* NewRow(std::initializer_list<QWidget*> widgets);
// The next row of grid (row counts on): label in column 0, the field, or a
// NewRow of fields, in column 1.
void AddLabelledRow(QGridLayout* grid, int& row, QWidget* parent, const char* label, QWidget* field);
void AddLabelledRow(QGridLayout* grid, int& row, QWidget* parent, const char* label,
                    std::initializer_list<QWidget*> fields);

// Project texts are CP932; the controls show UTF-8. A character CP932
// cannot hold becomes "?", the rest of the text stays (a dialog refuses
// such a text before it stores: RefuseTextsOutsideCp932).
QString FromProjectText(const std::string& cp932);
std::string ToProjectText(const QString& text);

// The one font of paths in every window: a face that draws "\" as a
// backslash (a Japanese face draws it as "¥"), Japanese names falling back
// to the Japanese face.
QFont PathFont(const QFont& base);
// A path field: its font, and a host path typed into it ("/…", "~/…")
// turned into its DOS path as the field is left.
void MakePathField(QLineEdit* field, const DriveMap& drives);
// The field's text as the project stores it: CP932, a host path as its
// DOS path.
std::string PathOfField(const QLineEdit* field, const DriveMap& drives);

// Before a dialog stores: when a text field of dialog holds characters
// CP932 cannot, says which (over the dialog) and returns true; the dialog
// stays open.
bool RefuseTextsOutsideCp932(QWidget* dialog, MessageSink* messages = nullptr);

// "設定(&S)": the request's submit on what the controls hold, unless a text
// would lose characters; when it accepts, the request keeps those values and
// the dialog may close.
template <class Values>
bool Submit(QWidget* dialog, DialogRequest<Values>& request, Values values) {
  if (RefuseTextsOutsideCp932(dialog)) return false;
  if (!request.submit || !request.submit(values)) return false;
  request.values = std::move(values);
  return true;
}

// "設定(&S)" (the default button, id1) and "ｷｬﾝｾﾙ(&C)" (id2, also Esc)
// right-aligned, after leading (nullptr: none) on the left; ok goes to
// accept, cancel to reject.
QBoxLayout* NewOkCancelRow(QDialog* dialog, const char* okText = "設定(&S)", QWidget* leading = nullptr);

// An item dialog's layout: two columns of frames, top-aligned, then the
// note under both (nullptr: none) and the OK row.
void LayOutItemDialog(QDialog* dialog, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right,
                      const char* note = nullptr);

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
