#include "ui/app/check_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "edit/check_rules.h"

namespace brambling {

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CheckWindow::CheckWindow(QWidget* parent, RunCheck check, OpenPage openPage)
    : QDialog(parent), check_(std::move(check)), openPage_(std::move(openPage)) {
  setObjectName("checkWindow");
  setWindowTitle(kCheckWindowTitle);
  auto* layout = new QVBoxLayout(this);

  list_ = new QTreeWidget(this);
  list_->setObjectName("findingList");
  list_->setColumnCount(3);
  list_->setHeaderLabels({"ページ", "項目", "内容"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setStretchLastSection(true);
  // Enter and a double-click both activate the current row.
  connect(list_, &QTreeWidget::activated, this, &CheckWindow::OnActivated);
  layout->addWidget(list_, 1);

  auto* bottom = new QHBoxLayout();
  status_ = new QLabel(this);
  status_->setObjectName("checkStatus");
  bottom->addWidget(status_, 1);
  auto* close = new QPushButton("閉じる", this);
  close->setObjectName("closeButton");
  // Enter belongs to the list's rows, not to this button.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  // Room for a long sentence, yet inside a 1024 × 768 screen with its
  // window frame and panel; a longer text shows whole in its tool tip.
  QSize size(kCheckWindowWidth, kCheckWindowHeight);
  if (const QScreen* screen = this->screen()) size = size.boundedTo(screen->availableGeometry().size() - QSize(24, 48));
  resize(size);
  findings_ = check_();
  ShowFindings();
}

void CheckWindow::ShowFindings() {
  const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : 0;
  list_->clear();
  for (const CheckFinding& f : findings_) {
    auto* row = new QTreeWidgetItem(list_, {Utf8(FindingPageText(f)), Utf8(FindingItemText(f)), Utf8(f.text)});
    row->setToolTip(2, Utf8(f.text));
  }
  for (int column = 0; column < 2; ++column) list_->resizeColumnToContents(column);
  if (!findings_.empty())
    list_->setCurrentItem(list_->topLevelItem(std::min(current, static_cast<int>(findings_.size()) - 1)));
  status_->setText(Utf8(CheckStatusText(static_cast<int>(findings_.size()))));
}

void CheckWindow::OnActivated(const QModelIndex& index) {
  const int row = index.row();
  if (row < 0 || row >= static_cast<int>(findings_.size()) || findings_[row].page < 0) return;
  openPage_(findings_[row]);
  // The page may have been edited, moved or removed meanwhile.
  findings_ = check_();
  ShowFindings();
}

void RunCheckWindow(QWidget* parent, CheckWindow::RunCheck check, CheckWindow::OpenPage openPage) {
  CheckWindow window(parent, std::move(check), std::move(openPage));
  window.exec();
}

}  // namespace brambling
