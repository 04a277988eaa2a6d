// What the folder and file choosers show and how they move: the path line,
// the drives of the drive map, the sorted sub-folders with "..", the files
// of one or two patterns, and the result. Paths and names are DOS text in
// CP932, as the Project holds them; the dialogs only show this model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_paths.h"

namespace brambling {

struct ChooserDrive {
  char letter;
  std::string text;  // "C :"
};

class PathChooserModel {
 public:
  // A folder chooser lists no files. A file chooser lists the files
  // matching pattern1 and, when it is not empty, pattern2.
  static PathChooserModel ForFolders(const HostContext& host);
  static PathChooserModel ForFiles(const HostContext& host, std::string pattern1, std::string pattern2);

  // Opening: the folder chooser shows its start folder, the file chooser
  // the drive and folder of its start path.
  void Open(std::string_view start);

  // Fills the chooser for a folder: an empty path is the root of the
  // program's drive; a missing trailing backslash is added (a trail byte
  // 0x5C of a two-byte character is no backslash).
  void ShowFolder(std::string_view path);
  // An entry of the folder list: ".." goes one level up, a name one down.
  void SelectFolder(int index);
  // An entry of the drive list: its root, or for a drive that cannot be
  // read (a mapped folder that is missing) the root with empty lists.
  void SelectDrive(int index);
  // "&\:": the root of the shown path's drive.
  void GoToRoot();

  // "選択(&S)": the folder chooser's result, and the file chooser's for the
  // selected file (-1 or an empty list: the folder alone). At most 259 bytes.
  std::string FolderResult() const { return path_; }
  std::string FileResult(int fileIndex) const;

  const std::string& path() const { return path_; }
  const std::vector<std::string>& folders() const { return folders_; }
  const std::vector<std::string>& files() const { return files_; }
  const std::vector<ChooserDrive>& drives() const { return drives_; }
  bool listsFiles() const { return listsFiles_; }
  // The entries selected after a fill: the first one, -1 for an empty list.
  int firstFolder() const { return folders_.empty() ? -1 : 0; }
  int firstFile() const { return files_.empty() ? -1 : 0; }
  // The drive whose letter begins the path, -1 for none.
  int driveSelection() const { return driveSelection_; }

 private:
  PathChooserModel(const HostContext& host, bool listsFiles, std::string pattern1, std::string pattern2);
  void FillDrives();

  const HostContext* host_;
  bool listsFiles_;
  std::string pattern1_;
  std::string pattern2_;
  std::string path_;
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
  std::vector<ChooserDrive> drives_;
  int driveSelection_ = -1;
};

// C:\A\B\ -> C:\A\: the path cut after its second-to-last backslash (a
// trail byte 0x5C is no backslash); a path with one backslash stays.
std::string ParentFolderPath(std::string_view path);
// The order of a sorted list: ASCII letters without regard to case,
// two-byte characters by their bytes.
bool ChooserNameLess(const std::string& a, const std::string& b);

}  // namespace brambling
