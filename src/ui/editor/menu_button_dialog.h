// The menu-button dialog ("メニューボタン%u編集" / "メニューボタン%u追加"):
// what all menu buttons of the page share, and the name and individual size
// (★) of the clicked one.
#pragma once

#include <QDialog>
#include <memory>

#include "edit/dialog_host.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace brambling {

class AppearanceControls;
class HighlightControls;

class MenuButtonDialog : public QDialog {
 public:
  MenuButtonDialog(QWidget* parent, DialogRequest<MenuButtonDialogValues>& request);
  ~MenuButtonDialog() override;

  MenuButtonDialogValues Values() const;
  void Show(const MenuButtonDialogValues& values);
  // "設定(&S)": closes when the request's submit accepts the values.
  void accept() override;

 private:
  void UpdateItemsPerLineLabel();

  DialogRequest<MenuButtonDialogValues>& request_;
  QLineEdit* name_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* width_;
  QLineEdit* height_;
  QLabel* itemsPerLineLabel_;
  QComboBox* itemsPerLine_;
  QCheckBox* horizontal_;
  QLineEdit* gapX_;
  QLineEdit* gapY_;
  QComboBox* individualSize_;
  QComboBox* forcedSelect_;
  std::unique_ptr<AppearanceControls> appearance_;
  std::unique_ptr<HighlightControls> highlight_;
};

}  // namespace brambling
