// The program's own folder and file choosers: a path line, the drives of
// the drive map, the sorted sub-folders of the current folder and, for the
// file chooser, the files matching one or two patterns. Paths are DOS paths
// in CP932, as the Project holds them; what is listed and where a selection
// leads is PathChooserModel's.
#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "edit/path_chooser_model.h"
#include "platform/host_paths.h"

class QLabel;
class QListWidget;
class QWidget;

namespace brambling {

class PathChooserDialog : public QDialog {
 public:
  // A folder chooser for model.ForFolders, a file chooser for ForFiles;
  // start is the start folder or path.
  PathChooserDialog(QWidget* parent, const QString& title, PathChooserModel model, std::string_view start);

  // After "選択(&S)": the chosen folder, or folder and file.
  std::string Result() const;
  const PathChooserModel& model() const { return model_; }

 private:
  void Refresh();
  void OnFolderChosen(int row);
  void OnDriveChosen(int row);

  PathChooserModel model_;
  QLabel* path_;
  QListWidget* folders_;
  QListWidget* drives_;
  QListWidget* files_ = nullptr;
};

// OK: true, dosPath = the chosen folder ending in a backslash. Cancel: false,
// dosPath unchanged. dosPath is also the start folder.
bool ChooseFolder(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath);
// OK: true, dosPath = folder + selected file name (the folder alone when no
// file is listed). dosPath is also the start path. pattern2 may be empty.
bool ChooseFile(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath,
                const std::string& pattern1, const std::string& pattern2);

}  // namespace brambling
