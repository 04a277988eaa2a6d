// A title set's chapter menu made from its film: the pages of the chapter
// menu (made again when there are pages already), each with a picture
// label per chapter over its menu button, the button jumping to that
// chapter of the title set's title, and the two link buttons to the pages
// before and after. The pages are ordinary pages afterwards.
#pragma once

#include <string>
#include <vector>

#include "model/project.h"

namespace brambling {

// A 4 x 3 grid: 12 picture labels and the menu name under 16 labels, 12
// menu buttons and 2 link buttons under 36 buttons.
inline constexpr int kChaptersPerMenuPage = 12;
inline constexpr int kChapterGridColumns = 4;

struct ChapterMenuRequest {
  int vts = 1;       // 1..99
  int chapters = 1;  // 1..99
  // Per chapter the DOS path of its picture (CP932, at most 259 bytes);
  // "" or a missing entry: the label shows the chapter's name instead.
  std::vector<std::string> pictureDosPaths;
};

struct ChapterMenuResult {
  bool ok = false;
  int firstPage = -1;  // the menu's first page
  int pages = 0;
  std::string message;  // the limit's message when refused (UTF-8)
};

// Replaces the chapter menu of the title set. Refused (project unchanged)
// when the pages or the slots would exceed their limits.
ChapterMenuResult MakeChapterMenuPages(Project& project, const ChapterMenuRequest& request);

// "ﾁｬﾌﾟﾀｰ 01" in CP932.
std::string ChapterButtonText(int chapter);
// The file name of a chapter's picture: "STEM_VTS01_CH01.jpg" beside a saved
// project (stem: its file name without ".prj"), "VTS01_CH01.jpg" otherwise.
std::string ChapterPictureName(const std::string& projectStem, int vts, int chapter);

}  // namespace brambling
