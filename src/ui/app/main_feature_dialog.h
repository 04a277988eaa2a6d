// "本編の設定": shows MainFeatureDialogValues and stores them through the
// core's rules on "設定(&S)"; "参照..." opens the input-folder chooser.
#pragma once

#include <QDialog>

#include "base/message_sink.h"
#include "edit/main_feature_dialog_values.h"
#include "model/project.h"
#include "platform/host_paths.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace brambling {

class MainFeatureDialog : public QDialog {
 public:
  MainFeatureDialog(QWidget* parent, Project& project, const HostContext& host, MessageSink& messages);

  // The controls as they stand, and showing values in them.
  MainFeatureDialogValues Values() const;
  void Show(const MainFeatureDialogValues& values);

  // "設定(&S)": stores and closes, or shows the folder message and stays.
  void accept() override;

 private:
  void OnDefaults();
  void OnBrowse();
  void UpdateEnabled();

  Project& project_;
  const HostContext& host_;
  MessageSink& messages_;
  QComboBox* length_;
  QComboBox* interval_;
  QRadioButton* aspect4x3_;
  QRadioButton* aspect16x9_;
  QComboBox* firstPlay_;
  QComboBox* vts_;
  QComboBox* menu_;
  QComboBox* pattern_;
  QComboBox* titleCount_;
  QRadioButton* useFolder_;
  QRadioButton* useColour_;
  QLineEdit* folder_;
  QLineEdit* red_;
  QLineEdit* green_;
  QLineEdit* blue_;
};

// 1 = OK (stored), 0 = cancelled.
int RunMainFeatureDialog(QWidget* parent, Project& project, const HostContext& host, MessageSink& messages);

}  // namespace brambling
