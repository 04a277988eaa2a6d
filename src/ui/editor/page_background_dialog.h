// "ページ背景設定": the page's background picture or plain colour.
#pragma once

#include <QDialog>

#include "edit/dialog_host.h"
#include "platform/host_paths.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brambling {

class ColourFieldsRow;

class PageBackgroundDialog : public QDialog {
 public:
  PageBackgroundDialog(QWidget* parent, DialogRequest<PageBackgroundDialogValues>& request, const HostContext& host);

  PageBackgroundDialogValues Values() const;
  void Show(const PageBackgroundDialogValues& values);
  // "設定(&S)": closes when the request's submit accepts the values.
  void accept() override;

 private:
  void OnBrowse();
  void UpdateEnabled();

  DialogRequest<PageBackgroundDialogValues>& request_;
  const HostContext& host_;
  QRadioButton* usePicture_;
  QLineEdit* path_;
  QPushButton* browse_;
  QRadioButton* useColour_;
  ColourFieldsRow* colour_;
};

}  // namespace brambling
