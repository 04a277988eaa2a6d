// "点検結果": the findings of the check, one row each (page, item, text),
// the count in a status line, "閉じる". Enter or a double-click on a row
// opens the row's page with the row's item selected; the check then runs again, so the rows always name
// the pages as they stand. Esc closes.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "disc/disc_check.h"

class QLabel;
class QModelIndex;
class QTreeWidget;

namespace brambling {

// The window's size when the screen has room for it.
inline constexpr int kCheckWindowWidth = 960;
inline constexpr int kCheckWindowHeight = 560;

class CheckWindow : public QDialog {
 public:
  using RunCheck = std::function<std::vector<CheckFinding>()>;
  using OpenPage = std::function<void(const CheckFinding&)>;

  // Runs the check once to fill the list.
  CheckWindow(QWidget* parent, RunCheck check, OpenPage openPage);

  const std::vector<CheckFinding>& findings() const { return findings_; }

 private:
  void ShowFindings();
  void OnActivated(const QModelIndex& index);

  RunCheck check_;
  OpenPage openPage_;
  std::vector<CheckFinding> findings_;
  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
};

// The window, modally.
void RunCheckWindow(QWidget* parent, CheckWindow::RunCheck check, CheckWindow::OpenPage openPage);

}  // namespace brambling
