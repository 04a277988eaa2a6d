// The program's own folder and file choosers: a path line, the drives of
// the drive map, the sorted sub-folders of the current folder and, for the
// file chooser, the files matching one or two patterns. Paths are DOS paths
// in CP932, as the Project holds them.
#pragma once

#include <QString>
#include <string>

#include "platform/host_paths.h"

class QWidget;

namespace brambling {

// OK: true, dosPath = the chosen folder ending in a backslash. Cancel: false,
// dosPath unchanged. dosPath is also the start folder.
bool ChooseFolder(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath);
// OK: true, dosPath = folder + selected file name (the folder alone when no
// file is listed). dosPath is also the start path. pattern2 may be empty.
bool ChooseFile(QWidget* parent, const HostContext& host, const QString& title, std::string& dosPath,
                const std::string& pattern1, const std::string& pattern2);

}  // namespace brambling
