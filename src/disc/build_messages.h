// The messages of a build that stops: one exact text per code, as the
// build driver shows them.
#pragma once

#include <string>
#include <string_view>

namespace brambling {

struct BuildMessage {
  std::string title;  // "エラー", or "情報" for a cancelled run
  std::string text;   // UTF-8
};

// A code of the menu stage (100 + a picture loader code, 201-204, 300).
// pageNumber is the 1-based number of the menu page being built, fileName
// (UTF-8) the input picture or VOB file the message names, menuAspect the
// aspect code of the domain being built (it picks the size limit of 108).
BuildMessage MenuStageMessage(int code, int pageNumber, std::string_view fileName, int menuAspect);

// A code of the main-feature stage (1, 100 + a picture loader code, 201-203,
// 300); fileName (UTF-8) the input picture or VOB file, mainFeatureAspect
// picks the size limit of 108.
BuildMessage MainStageMessage(int code, std::string_view fileName, int mainFeatureAspect);

}  // namespace brambling
