#include "ui/controls/dialog_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/host_paths.h"
#include "ui/app/qt_message_sink.h"

namespace brambling {

QComboBox* NewList(QWidget* parent, const char* name, const std::vector<std::string>& texts) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (const std::string& text : texts) list->addItem(QString::fromStdString(text));
  return list;
}

QLineEdit* NewEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QLineEdit* NewNumberEdit(QWidget* parent, const char* name, int digits, int maxLength) {
  QLineEdit* edit = NewEdit(parent, name);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, '0')) + 12);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* text) {
  auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
  radio->setObjectName(name);
  return radio;
}

QButtonGroup* NewRadioGroup(QWidget* parent, std::initializer_list<QRadioButton*> radios) {
  auto* group = new QButtonGroup(parent);
  for (QRadioButton* radio : radios) group->addButton(radio);
  return group;
}

QPushButton* NewCommandButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* text) {
  auto* check = new QCheckBox(QString::fromUtf8(text), parent);
  check->setObjectName(name);
  return check;
}

QLabel* NewLabel(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

QPushButton* NewBrowseButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton("参照...", parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

QGroupBox* NewFrame(QWidget* parent, const char* name, const char* title) {
  auto* frame = new QGroupBox(QString::fromUtf8(title), parent);
  frame->setObjectName(name);
  return frame;
}

QFrame* NewPanel(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

QBoxLayout* NewRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* widget : widgets) {
    if (widget) {
      row->addWidget(widget);
    } else {
      row->addStretch();
    }
  }
  return row;
}

void AddLabelledRow(QGridLayout* grid, int& row, QWidget* parent, const char* label, QWidget* field) {
  grid->addWidget(NewLabel(parent, label), row, 0);
  grid->addWidget(field, row++, 1);
}

void AddLabelledRow(QGridLayout* grid, int& row, QWidget* parent, const char* label,
                    std::initializer_list<QWidget*> fields) {
  grid->addWidget(NewLabel(parent, label), row, 0);
  grid->addLayout(NewRow(fields), row++, 1);
}

QString FromProjectText(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8Lossy(cp932)); }

std::string ToProjectText(const QString& text) {
  std::string cp932;
  for (char32_t codePoint : text.toUcs4()) {
    const QString one = QString::fromUcs4(&codePoint, 1);
    cp932 += Utf8ToCp932(one.toStdString()).value_or("?");
  }
  return cp932;
}

QFont PathFont(const QFont& base) {
  QFont font(base);
  font.setFamilies({"DejaVu Sans", "IPAPGothic", "IPAGothic"});
  return font;
}

void MakePathField(QLineEdit* field, const DriveMap& drives) {
  field->setFont(PathFont(field->font()));
  QObject::connect(field, &QLineEdit::editingFinished, field, [field, &drives] {
    const QString dos = FromProjectText(PathOfField(field, drives));
    if (dos != field->text() && !dos.contains('?')) field->setText(dos);
  });
}

std::string PathOfField(const QLineEdit* field, const DriveMap& drives) {
  return DosPathOfTyped(ToProjectText(field->text()), drives);
}

bool RefuseTextsOutsideCp932(QWidget* dialog, MessageSink* messages) {
  std::vector<std::string> outside;
  for (const QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
    for (const std::string& c : CharactersOutsideCp932(field->text().toStdString()))
      if (std::find(outside.begin(), outside.end(), c) == outside.end()) outside.push_back(c);
  }
  if (outside.empty()) return false;
  QtMessageSink own(dialog);
  (messages ? *messages : own).Error(CharactersOutsideCp932Text(outside));
  return true;
}

QBoxLayout* NewOkCancelRow(QDialog* dialog, const char* okText, QWidget* leading) {
  auto* ok = new QPushButton(QString::fromUtf8(okText), dialog);
  ok->setObjectName("id1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ(&C)", dialog);
  cancel->setObjectName("id2");
  cancel->setAutoDefault(false);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  if (leading) return NewRow({leading, nullptr, ok, cancel});
  return NewRow({nullptr, ok, cancel});
}

void LayOutItemDialog(QDialog* dialog, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right,
                      const char* note) {
  auto column = [](std::initializer_list<QWidget*> frames) {
    auto* layout = new QVBoxLayout;
    for (QWidget* frame : frames) layout->addWidget(frame);
    layout->addStretch();
    return layout;
  };
  auto* columns = new QHBoxLayout;
  columns->addLayout(column(left));
  columns->addLayout(column(right));
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(columns);
  if (note) layout->addWidget(NewLabel(dialog, note));
  layout->addLayout(NewOkCancelRow(dialog));
}

// --- ColourFieldsRow ---------------------------------------------------------

ColourFieldsRow::ColourFieldsRow(QWidget* parent, const QString& prefix) : QWidget(parent) {
  auto component = [&](const char* suffix) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(prefix + suffix);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("000") + 12);
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateSwatch(); });
    return edit;
  };
  red_ = component("Red");
  green_ = component("Green");
  blue_ = component("Blue");
  swatch_ = new QFrame(this);
  swatch_->setObjectName(prefix + "Swatch");
  swatch_->setFrameShape(QFrame::Box);
  swatch_->setFixedSize(18, 18);
  swatch_->setAutoFillBackground(true);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(NewLabel(this, "R："));
  row->addWidget(red_);
  row->addWidget(NewLabel(this, "G："));
  row->addWidget(green_);
  row->addWidget(NewLabel(this, "B："));
  row->addWidget(blue_);
  row->addWidget(swatch_);
  row->addStretch();
  UpdateSwatch();
}

ColourFields ColourFieldsRow::Fields() const {
  return {red_->text().toStdString(), green_->text().toStdString(), blue_->text().toStdString()};
}

void ColourFieldsRow::Show(const ColourFields& fields) {
  red_->setText(QString::fromStdString(fields.red));
  green_->setText(QString::fromStdString(fields.green));
  blue_->setText(QString::fromStdString(fields.blue));
}

// The swatch shows the colour the fields store (each component limited).
void ColourFieldsRow::UpdateSwatch() {
  const uint32_t word = static_cast<uint32_t>(ColourWordOf(Fields()));
  QPalette palette = swatch_->palette();
  palette.setColor(QPalette::Window, QColor((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF));
  swatch_->setPalette(palette);
}

// --- AppearanceControls ------------------------------------------------------

AppearanceControls::AppearanceControls(QDialog* dialog, const char* sizeLabel)
    : dialog_(dialog), sizeLabel_(sizeLabel) {
  font_ = NewList(dialog, "fontList", {});
  fontSize_ = NewList(dialog, "fontSizeList", FontSizeTexts());
  leftMargin_ = NewNumberEdit(dialog, "leftMarginEdit");
  static constexpr const char* kStyleNames[kStyleFlagCount] = {"boldCheck", "italicCheck", "underlineCheck",
                                                               "shadowCheck"};
  const std::vector<std::string> styleTexts = StyleTexts();
  for (int bit = 0; bit < kStyleFlagCount; ++bit)
    style_[bit] = NewCheck(dialog, kStyleNames[bit], styleTexts[bit].c_str());
  textColour_ = new ColourFieldsRow(dialog, "textColour");
  backColour_ = new ColourFieldsRow(dialog, "backColour");
  transparency_ = NewList(dialog, "transparencyList", TransparencyTexts());
  decoration_ = new QButtonGroup(dialog);
  const std::vector<std::string> decorationTexts = DecorationTexts();
  for (int kind = 0; kind < kDecorationKindCount; ++kind) {
    const std::string name = "decoration" + std::to_string(kind);
    decorationRadios_[kind] = NewRadio(dialog, name.c_str(), decorationTexts[kind].c_str());
    decoration_->addButton(decorationRadios_[kind], kind);
  }
  emphasisWidth_ = NewList(dialog, "emphasisWidthList", EmphasisWidthTexts());
  frameKind_ = NewList(dialog, "frameKindList", FrameKindTexts());
  QObject::connect(decoration_, &QButtonGroup::idToggled, dialog, [this] { UpdateEnabled(); });
}

QGroupBox* AppearanceControls::FontFrame(QComboBox* individualSize) {
  QGroupBox* frame = NewFrame(dialog_, "fontFrame", "ﾌｫﾝﾄ");
  auto* grid = new QGridLayout(frame);
  int row = 0;
  grid->addWidget(NewLabel(frame, "ﾌｫﾝﾄ名："), row, 0);
  grid->addWidget(font_, row++, 1, 1, 3);
  grid->addWidget(NewLabel(frame, sizeLabel_), row, 0);
  if (individualSize) {
    grid->addLayout(NewRow({fontSize_, NewLabel(frame, "個別★："), individualSize, nullptr}), row++, 1, 1, 3);
  } else {
    grid->addLayout(NewRow({fontSize_, nullptr}), row++, 1, 1, 3);
  }
  grid->addWidget(NewLabel(frame, "左端余白："), row, 0);
  grid->addLayout(NewRow({leftMargin_, nullptr}), row++, 1, 1, 3);
  grid->addLayout(NewRow({style_[0], style_[1], style_[2], style_[3], nullptr}), row++, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  return frame;
}

QGroupBox* AppearanceControls::ColourFrame() {
  QGroupBox* frame = NewFrame(dialog_, "colourFrame", "色・装飾");
  auto* grid = new QGridLayout(frame);
  int row = 0;
  AddLabelledRow(grid, row, frame, "文字色", textColour_);
  AddLabelledRow(grid, row, frame, "背景色", backColour_);
  AddLabelledRow(grid, row, frame, "透過指定：", {transparency_, nullptr});

  auto* decoration = new QGridLayout;
  for (int kind = 0; kind < kDecorationKindCount; ++kind)
    decoration->addWidget(decorationRadios_[kind], kind / 3, kind % 3);
  decoration->addLayout(NewRow({NewLabel(frame, "強調幅："), emphasisWidth_, nullptr}), 3, 0, 1, 3);
  decoration->addLayout(NewRow({NewLabel(frame, "種類："), frameKind_, nullptr}), 4, 0, 1, 3);
  grid->addWidget(NewLabel(frame, "装飾："), row, 0, Qt::AlignTop);
  grid->addLayout(decoration, row++, 1);
  grid->setColumnStretch(1, 1);
  return frame;
}

AppearanceFields AppearanceControls::Fields() const {
  AppearanceFields f;
  f.fontNames = fontNames_;
  f.fontEntry = std::max(font_->currentIndex(), 0);
  f.fontSizeEntry = std::max(fontSize_->currentIndex(), 0);
  f.leftMargin = leftMargin_->text().toStdString();
  for (int bit = 0; bit < kStyleFlagCount; ++bit) f.style[bit] = style_[bit]->isChecked();
  f.textColour = textColour_->Fields();
  f.backColour = backColour_->Fields();
  f.transparencyEntry = std::max(transparency_->currentIndex(), 0);
  f.decorationKind = std::max(decoration_->checkedId(), 0);
  f.emphasisWidthEntry = std::max(emphasisWidth_->currentIndex(), 0);
  f.frameKindEntry = std::max(frameKind_->currentIndex(), 0);
  return f;
}

void AppearanceControls::Show(const AppearanceFields& f) {
  fontNames_ = f.fontNames;
  font_->clear();
  for (const std::string& name : f.fontNames) font_->addItem(QString::fromStdString(name));
  font_->setCurrentIndex(f.fontEntry);
  fontSize_->setCurrentIndex(f.fontSizeEntry);
  leftMargin_->setText(QString::fromStdString(f.leftMargin));
  for (int bit = 0; bit < kStyleFlagCount; ++bit) style_[bit]->setChecked(f.style[bit]);
  textColour_->Show(f.textColour);
  backColour_->Show(f.backColour);
  transparency_->setCurrentIndex(f.transparencyEntry);
  if (f.decorationKind >= 0 && f.decorationKind < kDecorationKindCount)
    decorationRadios_[f.decorationKind]->setChecked(true);
  emphasisWidth_->setCurrentIndex(f.emphasisWidthEntry);
  frameKind_->setCurrentIndex(f.frameKindEntry);
  UpdateEnabled();
}

void AppearanceControls::UpdateEnabled() {
  const AppearanceFields f = Fields();
  emphasisWidth_->setEnabled(f.EmphasisWidthEnabled());
  frameKind_->setEnabled(f.FrameKindEnabled());
}

// --- HighlightControls -------------------------------------------------------

HighlightControls::HighlightControls(QDialog* dialog) : dialog_(dialog) {
  selectColour_ = new ColourFieldsRow(dialog, "selectColour");
  selectTransparency_ = NewList(dialog, "selectTransparencyList", TransparencyTexts());
  activateColour_ = new ColourFieldsRow(dialog, "activateColour");
  activateTransparency_ = NewList(dialog, "activateTransparencyList", TransparencyTexts());
  highlight_ = NewList(dialog, "highlightList", HighlightTexts());
}

QGroupBox* HighlightControls::Frame(QComboBox* forcedSelect) {
  QGroupBox* frame = NewFrame(dialog_, "highlightFrame", "選択・確定");
  auto* grid = new QGridLayout(frame);
  int row = 0;
  AddLabelledRow(grid, row, frame, "選択時の色", selectColour_);
  AddLabelledRow(grid, row, frame, "透過指定：", {selectTransparency_, nullptr});
  AddLabelledRow(grid, row, frame, "確定時の色", activateColour_);
  AddLabelledRow(grid, row, frame, "透過指定：", {activateTransparency_, nullptr});
  if (forcedSelect) {
    AddLabelledRow(grid, row, frame, "強制選択ﾎﾞﾀﾝ番号：", {forcedSelect, nullptr});
  }
  AddLabelledRow(grid, row, frame, "ﾊｲﾗｲﾄ：", {highlight_, nullptr});
  grid->setColumnStretch(1, 1);
  return frame;
}

HighlightFields HighlightControls::Fields() const {
  HighlightFields f;
  f.selectColour = selectColour_->Fields();
  f.selectTransparencyEntry = std::max(selectTransparency_->currentIndex(), 0);
  f.activateColour = activateColour_->Fields();
  f.activateTransparencyEntry = std::max(activateTransparency_->currentIndex(), 0);
  f.highlightEntry = std::max(highlight_->currentIndex(), 0);
  return f;
}

void HighlightControls::Show(const HighlightFields& f) {
  selectColour_->Show(f.selectColour);
  selectTransparency_->setCurrentIndex(f.selectTransparencyEntry);
  activateColour_->Show(f.activateColour);
  activateTransparency_->setCurrentIndex(f.activateTransparencyEntry);
  highlight_->setCurrentIndex(f.highlightEntry);
}

}  // namespace brambling
