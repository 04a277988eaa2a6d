#include "ui/editor/command_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {
namespace {

std::string IdName(int id) { return "id" + std::to_string(id); }

QPushButton* NewRowButton(QWidget* parent, int id, const char* text) {
  return NewCommandButton(parent, IdName(id).c_str(), text);
}

bool HoldsEntries(const QComboBox* list, const std::vector<std::string>& entries) {
  if (list->count() != static_cast<int>(entries.size())) return false;
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).toStdString() != entries[i]) return false;
  return true;
}

// A list refilled from its own change signal keeps its entries: only the
// lists whose entries differ are rebuilt.
void Fill(QComboBox* list, const std::vector<std::string>& entries, int selected, bool enabled) {
  const QSignalBlocker blocker(list);
  if (!HoldsEntries(list, entries)) {
    list->clear();
    for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
  }
  list->setCurrentIndex(selected);
  list->setEnabled(enabled);
}

}  // namespace

CommandDialog::CommandDialog(QWidget* parent, DialogRequest<CommandDialogModel>& request, MessageSink& messages)
    : QDialog(parent), request_(request), model_(request.values), messages_(messages) {
  setObjectName("commandDialog");
  setWindowTitle(QString::fromStdString(request.title));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  auto* grid = new QGridLayout;
  for (int column = 0; column < 4; ++column)
    grid->addWidget(NewLabel(this, kCommandColumnHeadings[column]), 0, column + 1);
  for (int r = 0; r < model_.RowCount(); ++r) {
    const CommandRowIds& ids = kCommandRowIds[r];
    Row row;
    row.number = new QLabel(this);
    row.number->setObjectName(QString::fromStdString(IdName(ids.number)));
    row.number->setFont(fixed);
    row.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.category = NewList(this, IdName(ids.category).c_str(), {});
    row.parameter1 = NewList(this, IdName(ids.parameter1).c_str(), {});
    row.parameter2 = NewList(this, IdName(ids.parameter2).c_str(), {});
    row.code = NewEdit(this, IdName(ids.code).c_str());
    row.code->setFont(fixed);
    row.code->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance("00 00 00 00 00 00 00 00") + 12);
    // Widths that do not follow the entries, so the rows stay in place
    // while categories change.
    row.category->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QComboBox* list : {row.parameter1, row.parameter2}) {
      list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      list->setMinimumContentsLength(12);
    }
    grid->addWidget(row.number, r + 1, 0);
    grid->addWidget(row.category, r + 1, 1);
    grid->addWidget(row.parameter1, r + 1, 2);
    grid->addWidget(row.parameter2, r + 1, 3);
    grid->addWidget(row.code, r + 1, 4);
    connect(row.category, &QComboBox::currentIndexChanged, this, [this, r](int entry) {
      model_.ChangeCategory(r, entry);
      Refresh();
    });
    connect(row.parameter1, &QComboBox::currentIndexChanged, this, [this, r](int entry) {
      model_.ChangeParameter1(r, entry);
      Refresh();
    });
    connect(row.parameter2, &QComboBox::currentIndexChanged, this, [this, r](int entry) {
      model_.ChangeParameter2(r, entry);
      Refresh();
    });
    connect(row.code, &QLineEdit::textChanged, this,
            [this, r](const QString& text) { model_.TypeCode(r, text.toStdString()); });
    rows_.push_back(row);
  }

  const CommandDialogButtonIds ids = CommandDialogButtonIdsOf(model_.kind());
  auto* side = new QVBoxLayout;
  if (ids.up) {
    QPushButton* up = NewRowButton(this, ids.up, "↑");
    QPushButton* down = NewRowButton(this, ids.down, "↓");
    connect(up, &QPushButton::clicked, this, [this] { OnScrollUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnScrollDown(); });
    side->addWidget(up);
    side->addWidget(down);
    side->addSpacing(12);
  }
  QPushButton* increment = NewRowButton(this, ids.increment, "ｲﾝｸﾘﾒﾝﾄ");
  QPushButton* copy = NewRowButton(this, ids.copy, "複製");
  connect(increment, &QPushButton::clicked, this, [this] { OnIncrement(); });
  connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
  side->addWidget(increment);
  side->addWidget(copy);
  side->addStretch();

  auto* columns = new QHBoxLayout;
  columns->addLayout(grid, 1);
  columns->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(NewOkCancelRow(this));
  Refresh();
}

// Shows every row as the model holds it; showing changes nothing.
void CommandDialog::Refresh() {
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const CommandRowView& view = model_.Row(r);
    Row& row = rows_[r];
    row.number->setText(QString::fromStdString(view.number));
    Fill(row.category, view.categories, view.categorySelected, view.inUse);
    Fill(row.parameter1, view.parameter1.entries, view.parameter1Selected, view.inUse && view.parameter1.enabled);
    Fill(row.parameter2, view.parameter2.entries, view.parameter2Selected, view.inUse && view.parameter2.enabled);
    const QSignalBlocker blocker(row.code);
    row.code->setText(QString::fromStdString(view.code));
    row.code->setEnabled(view.inUse);
    row.code->setReadOnly(!view.codeEditable);
  }
}

void CommandDialog::OnScrollUp() {
  if (model_.ScrollUp(messages_)) Refresh();
}

void CommandDialog::OnScrollDown() {
  if (model_.ScrollDown(messages_)) Refresh();
}

void CommandDialog::OnIncrement() {
  model_.Increment();
  Refresh();
}

void CommandDialog::OnCopy() {
  model_.Copy();
  Refresh();
}

void CommandDialog::accept() {
  if (request_.submit && request_.submit(model_)) QDialog::accept();
}

}  // namespace brambling
