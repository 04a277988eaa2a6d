#include "mux/disc_file_names.h"

#include <cstdio>

#include "base/dos_path.h"

namespace brambling {

std::string VideoManagerFileName(std::string_view extension) { return "VIDEO_TS." + std::string(extension); }

std::string TitleSetFileName(int titleSetNumber, int part, std::string_view extension) {
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_%1d.", titleSetNumber, part);
  return name + std::string(extension);
}

std::string TitleVobFileName(std::string_view outputFolderDos, int titleSetIndex, int vobFileNumber) {
  return EnsureTrailingBackslash(outputFolderDos) + TitleSetFileName(titleSetIndex + 1, vobFileNumber, "VOB");
}

}  // namespace brambling
