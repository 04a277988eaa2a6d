// The label dialog ("ラベル%u編集" / "ラベル%u追加"): one label's text,
// box, appearance and background picture.
#pragma once

#include <QDialog>
#include <memory>

#include "edit/dialog_host.h"
#include "platform/host_paths.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace brambling {

class AppearanceControls;

class LabelDialog : public QDialog {
 public:
  LabelDialog(QWidget* parent, DialogRequest<LabelDialogValues>& request, const HostContext& host);
  ~LabelDialog() override;

  LabelDialogValues Values() const;
  void Show(const LabelDialogValues& values);
  // "設定(&S)": closes when the request's submit accepts the values.
  void accept() override;

 private:
  void OnBrowse();
  void UpdateEnabled();

  DialogRequest<LabelDialogValues>& request_;
  const HostContext& host_;
  QLineEdit* text_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* width_;
  QLineEdit* height_;
  std::unique_ptr<AppearanceControls> appearance_;
  QCheckBox* usePicture_;
  QLineEdit* picturePath_;
  QPushButton* browse_;
};

}  // namespace brambling
