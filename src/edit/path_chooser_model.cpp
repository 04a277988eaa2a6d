#include "edit/path_chooser_model.h"

#include <algorithm>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "platform/host_files.h"

namespace brambling {
namespace {

// Positions of the backslashes that are characters of their own.
std::vector<std::size_t> BackslashPositions(std::string_view path) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\') {
      positions.push_back(i);
    }
  }
  return positions;
}

void SortNames(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), ChooserNameLess); }

}  // namespace

std::string ParentFolderPath(std::string_view path) {
  const std::vector<std::size_t> slashes = BackslashPositions(path);
  if (slashes.size() < 2) return std::string(path);
  return std::string(path.substr(0, slashes[slashes.size() - 2] + 1));
}

bool ChooserNameLess(const std::string& a, const std::string& b) {
  const std::string upperA = SjisToUpper(a), upperB = SjisToUpper(b);
  if (upperA != upperB) {
    return std::lexicographical_compare(upperA.begin(), upperA.end(), upperB.begin(), upperB.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  }
  return a < b;
}

PathChooserModel::PathChooserModel(const HostContext& host, bool listsFiles, std::string pattern1, std::string pattern2)
    : host_(&host), listsFiles_(listsFiles), pattern1_(std::move(pattern1)), pattern2_(std::move(pattern2)) {}

PathChooserModel PathChooserModel::ForFolders(const HostContext& host) { return PathChooserModel(host, false, "", ""); }

PathChooserModel PathChooserModel::ForFiles(const HostContext& host, std::string pattern1, std::string pattern2) {
  return PathChooserModel(host, true, std::move(pattern1), std::move(pattern2));
}

void PathChooserModel::Open(std::string_view start) { ShowFolder(listsFiles_ ? DosFolderOf(start) : start); }

void PathChooserModel::ShowFolder(std::string_view path) {
  folders_.clear();
  files_.clear();
  if (path.empty()) {
    path_ = host_->programDirectory.dos.substr(0, 3);
  } else {
    path_ = EnsureTrailingBackslash(path);
  }

  // Every folder but "."; ".." is the way up from anything below a root.
  const DriveMap& drives = host_->drives;
  if (path_.size() > 3 && DosFolderExists(drives, path_)) folders_.push_back("..");
  for (const FolderEntry& entry : ListFolder(drives, path_, "*.*"))
    if (entry.attributes & kAttrFolder) folders_.push_back(entry.name);
  SortNames(folders_);

  if (listsFiles_) {
    for (const std::string* pattern : {&pattern1_, &pattern2_}) {
      if (pattern->empty()) continue;
      for (const FolderEntry& entry : ListFolder(drives, path_, *pattern))
        if (!(entry.attributes & kAttrFolder) && std::find(files_.begin(), files_.end(), entry.name) == files_.end())
          files_.push_back(entry.name);
    }
    SortNames(files_);
  }
  FillDrives();
}

void PathChooserModel::FillDrives() {
  drives_.clear();
  driveSelection_ = -1;
  const char pathDrive = path_.empty() ? '\0' : SjisToUpper(path_.substr(0, 1))[0];
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (QueryDrive(host_->drives, letter) == DriveState::NoDrive) continue;
    if (letter == pathDrive) driveSelection_ = static_cast<int>(drives_.size());
    drives_.push_back({letter, std::string{letter, ' ', ':'}});
  }
}

void PathChooserModel::SelectFolder(int index) {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return;
  const std::string& name = folders_[static_cast<std::size_t>(index)];
  if (name == "..") {
    ShowFolder(ParentFolderPath(path_));
    return;
  }
  const std::string next = path_ + name + "\\";
  // A folder whose full path would not fit in a DOS path is not entered.
  ShowFolder(next.size() <= kMaxDosPath ? next : path_);
}

void PathChooserModel::SelectDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return;
  const char letter = drives_[static_cast<std::size_t>(index)].letter;
  const std::string root{letter, ':', '\\'};
  if (QueryDrive(host_->drives, letter) != DriveState::Fixed) {
    // No medium: the root on the path line, nothing listed. The file list
    // goes too, so that "選択(&S)" cannot join this root to a file of the
    // folder shown before.
    path_ = root;
    folders_.clear();
    files_.clear();
    driveSelection_ = index;
    return;
  }
  // The program never changes a drive's current folder: it is the root.
  ShowFolder(root);
}

void PathChooserModel::GoToRoot() { ShowFolder(std::string_view(path_).substr(0, 3)); }

std::string PathChooserModel::FileResult(int fileIndex) const {
  if (fileIndex < 0 || fileIndex >= static_cast<int>(files_.size())) return path_;
  const std::string full = path_ + files_[static_cast<std::size_t>(fileIndex)];
  return full.substr(0, SjisCutLength(full, kMaxDosPath));
}

}  // namespace brambling
