#include "platform/folder_access.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/sjis.h"

namespace brambling {

std::optional<FolderBlocked> WhatBlocksFolder(const DriveMap& drives, std::string_view dosPath) {
  std::string dos(dosPath);
  while (dos.size() > 3 && SjisEndsWithBackslash(dos)) dos.pop_back();
  // Up the path, one component at a time, to the first entry that exists.
  for (;;) {
    const std::optional<std::string> host = drives.ToHost(dos);
    if (!host) return std::nullopt;
    struct stat entry {};
    if (::stat(host->c_str(), &entry) == 0) {
      if (!S_ISDIR(entry.st_mode)) return FolderBlocked{FolderBlock::FileInTheWay, dos};
      if (::access(host->c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EROFS))
        return FolderBlocked{FolderBlock::ReadOnlyFolder, dos};
      return std::nullopt;
    }
    const std::size_t cut = SjisFindLastBackslash(dos);
    if (cut == std::string::npos || cut < 2) return std::nullopt;
    dos = cut == 2 ? dos.substr(0, 3) : dos.substr(0, cut);
  }
}

}  // namespace brambling
