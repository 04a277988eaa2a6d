// The picture lists of the dummy main feature: TMP_DIR.lst holds the folders
// to take pictures from, TMP_FILE.lst the pictures (CP932 DOS paths, one a
// line, each line ending in a line feed), both in the program directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dos_path.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace brambling {

inline constexpr const char* kDirListName = "TMP_DIR.lst";
inline constexpr const char* kFileListName = "TMP_FILE.lst";

inline constexpr int kMaxSourceFolders = 9801;  // this many sub-folders or more: -1
inline constexpr int kMaxSourceFiles = 9801;    // pictures listed over all folders
inline constexpr int kMaxSourceCount = 99;      // the count MakeSourceList returns

// Return codes of MakeSourceList besides the picture count.
inline constexpr int kSourceListNone = 0;
inline constexpr int kSourceListTooManyFolders = -1;
inline constexpr int kSourceListDirListFailed = -2;
inline constexpr int kSourceListFileListFailed = -3;

// Entries of a DOS folder matching a pattern without regard to case (the
// contract of ListFolder).
using FolderLister = std::function<std::vector<FolderEntry>(std::string_view dosFolder, std::string_view pattern)>;

struct SourceListFiles {
  std::string dirListHost;   // TMP_DIR.lst
  std::string fileListHost;  // TMP_FILE.lst
};

// Name order of the lists: unsigned bytes, ASCII a-z compared as A-Z except
// for the trail byte of a two-byte character, which compares unchanged.
bool SourceNameLess(std::string_view a, std::string_view b);

// One line of a list file. A list line holds one DOS path (at most
// kMaxDosPath bytes before its line feed); a longer line is consumed whole
// and reported as kTooLong so that no piece of it passes for a path.
enum class ListLine { kLine, kTooLong, kEnd, kError };
ListLine ReadListLine(HostFileReader& file, std::string& line);

// Writes both lists for inputFolderDos (ending in a backslash);
// sourceListMode 0 takes the folder itself, any other value its sub-folders
// in name order and then the folder itself. Returns the number of pictures
// listed (capped at kMaxSourceCount) or one of the codes above.
int MakeSourceList(const FolderLister& listFolder, const SourceListFiles& files, std::string_view inputFolderDos,
                   int sourceListMode);

// The lists in the program directory, folders listed through the drive map.
inline int MakeSourceList(const HostContext& host, std::string_view inputFolderDos, int sourceListMode) {
  FolderLister lister = [&host](std::string_view folder, std::string_view pattern) {
    return ListFolder(host.drives, folder, pattern);
  };
  return MakeSourceList(lister, SourceListFiles{host.SideFile(kDirListName), host.SideFile(kFileListName)},
                        inputFolderDos, sourceListMode);
}

}  // namespace brambling
