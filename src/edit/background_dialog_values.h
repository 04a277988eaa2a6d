// "ページ背景設定": the page's background picture or plain colour.
#pragma once

#include <string>

#include "base/message_sink.h"
#include "edit/dialog_fields.h"
#include "edit/edit_messages.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

struct PageBackgroundDialogValues {
  bool usePicture = false;  // "JPEG/BMPﾌｧｲﾙ指定", else "RGB固定色指定"
  std::string path;         // CP932
  ColourFields colour;

  // The chosen radio enables its own fields.
  bool PathEnabled() const { return usePicture; }
  bool ColourEnabled() const { return !usePicture; }
  bool operator==(const PageBackgroundDialogValues&) const = default;
};

PageBackgroundDialogValues PageBackgroundValuesOf(const Project& project, int page);

// "設定(&S)": in picture mode the path must be a full path of an existing
// file (else its message, and false: the dialog stays open); then
// backgroundPath takes the path (in colour mode too) and background the
// colour, with bit 31 in picture mode.
bool StorePageBackground(const PageBackgroundDialogValues& values, Project& project, int page, const DriveMap& drives,
                         MessageSink& sink);

}  // namespace brambling
