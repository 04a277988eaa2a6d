#include "ui/app/path_choosers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"

namespace brambling {
namespace {

QString Shown(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8Lossy(cp932)); }

QListWidget* NewEntryList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

void Fill(QListWidget* list, const std::vector<std::string>& names, int selected) {
  const QSignalBlocker blocker(list);
  list->clear();
  for (const std::string& name : names) list->addItem(Shown(name));
  list->setCurrentRow(selected);
}

// Every change of selection acts: by keyboard as the current row moves, by
// mouse on the press, also on the entry already selected.
template <typename Act>
void ActOnSelection(QListWidget* list, QDialog* dialog, Act act) {
  QObject::connect(list, &QListWidget::currentRowChanged, dialog, [act](int row) {
    if (QApplication::mouseButtons() == Qt::NoButton) act(row);
  });
  QObject::connect(list, &QAbstractItemView::pressed, dialog, [act](const QModelIndex& index) {
    if (index.isValid()) act(index.row());
  });
}

}  // namespace

PathChooserDialog::PathChooserDialog(QWidget* parent, const QString& title, PathChooserModel model,
                                     std::string_view start)
    : QDialog(parent), model_(std::move(model)) {
  const bool fileChooser = model_.listsFiles();
  setObjectName(fileChooser ? "fileChooser" : "folderChooser");
  setWindowTitle(title);

  path_ = new QLabel(this);
  path_->setFont(PathFont(path_->font()));
  path_->setObjectName("id101");
  path_->setTextFormat(Qt::PlainText);
  path_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(40, 'M')));
  folders_ = NewEntryList(this, "id102");
  drives_ = NewEntryList(this, "id103");
  drives_->setFixedHeight(fontMetrics().height() * 5);
  QPushButton* root = NewCommandButton(this, fileChooser ? "id105" : "id104", "&\\:");
  auto* ok = new QPushButton("選択(&S)", this);
  ok->setObjectName("id1");
  ok->setDefault(true);
  QPushButton* cancel = NewCommandButton(this, "id2", "ｷｬﾝｾﾙ(&C)");

  auto labelFor = [this](const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setBuddy(buddy);
    return label;
  };
  auto* pathLine = new QHBoxLayout;
  pathLine->addWidget(new QLabel("ﾊﾟｽ名:", this));
  pathLine->addWidget(path_, 1);

  auto* lists = new QGridLayout;
  int column = 0;
  if (fileChooser) {
    files_ = NewEntryList(this, "id104");
    lists->addWidget(labelFor("ﾌｧｲﾙ(&F):", files_), 0, column);
    lists->addWidget(files_, 1, column, 3, 1);
    ++column;
    connect(files_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  }
  lists->addWidget(labelFor("ﾌｫﾙﾀﾞ(&P):", folders_), 0, column);
  lists->addWidget(folders_, 1, column);
  lists->addWidget(labelFor("ﾄﾞﾗｲﾌﾞ(&D):", drives_), 2, column);
  lists->addWidget(drives_, 3, column);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addSpacing(12);
  buttons->addWidget(root);
  buttons->addStretch();
  lists->addLayout(buttons, 1, column + 1, 3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pathLine);
  layout->addLayout(lists);

  ActOnSelection(folders_, this, [this](int row) { OnFolderChosen(row); });
  ActOnSelection(drives_, this, [this](int row) { OnDriveChosen(row); });
  connect(root, &QPushButton::clicked, this, [this] {
    model_.GoToRoot();
    Refresh();
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  model_.Open(start);
  Refresh();
}

void PathChooserDialog::Refresh() {
  path_->setText(Shown(model_.path()));
  Fill(folders_, model_.folders(), model_.firstFolder());
  Fill(
      drives_,
      [this] {
        std::vector<std::string> texts;
        for (const ChooserDrive& drive : model_.drives()) texts.push_back(drive.text);
        return texts;
      }(),
      model_.driveSelection());
  if (files_) Fill(files_, model_.files(), model_.firstFile());
}

void PathChooserDialog::OnFolderChosen(int row) {
  if (row < 0) return;
  model_.SelectFolder(row);
  Refresh();
}

void PathChooserDialog::OnDriveChosen(int row) {
  if (row < 0) return;
  model_.SelectDrive(row);
  Refresh();
}

std::string PathChooserDialog::Result() const {
  return files_ ? model_.FileResult(files_->currentRow()) : model_.FolderResult();
}

bool ChooseFolder(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath) {
  PathChooserDialog dialog(parent, title, PathChooserModel::ForFolders(host), dosPath);
  if (dialog.exec() != QDialog::Accepted) return false;
  dosPath = dialog.Result();
  return true;
}

bool ChooseFile(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath,
                const std::string& pattern1, const std::string& pattern2) {
  PathChooserDialog dialog(parent, title, PathChooserModel::ForFiles(host, pattern1, pattern2), dosPath);
  if (dialog.exec() != QDialog::Accepted) return false;
  dosPath = dialog.Result();
  return true;
}

}  // namespace brambling
