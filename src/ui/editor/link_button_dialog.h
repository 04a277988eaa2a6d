// The link-button dialog ("リンクボタン%u編集" / "リンクボタン%u追加"):
// what all link buttons of the page share, and the name and individual size
// (★) of the clicked one.
#pragma once

#include <QDialog>
#include <memory>

#include "edit/dialog_host.h"

class QComboBox;
class QLineEdit;

namespace brambling {

class AppearanceControls;
class HighlightControls;

class LinkButtonDialog : public QDialog {
 public:
  LinkButtonDialog(QWidget* parent, DialogRequest<LinkButtonDialogValues>& request);
  ~LinkButtonDialog() override;

  LinkButtonDialogValues Values() const;
  void Show(const LinkButtonDialogValues& values);
  // "設定(&S)": closes when the request's submit accepts the values.
  void accept() override;

 private:
  DialogRequest<LinkButtonDialogValues>& request_;
  QLineEdit* name_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* width_;
  QLineEdit* height_;
  QLineEdit* gapX_;
  QComboBox* individualSize_;
  std::unique_ptr<AppearanceControls> appearance_;
  std::unique_ptr<HighlightControls> highlight_;
};

}  // namespace brambling
