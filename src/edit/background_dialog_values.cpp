#include "edit/background_dialog_values.h"

#include "base/sjis.h"
#include "disc/build_messages.h"
#include "edit/edit_messages.h"
#include "edit/picture_labels.h"
#include "platform/host_files.h"

namespace brambling {

PageBackgroundDialogValues PageBackgroundValuesOf(const Project& project, int page) {
  const MenuPage& p = project.pages[page];
  PageBackgroundDialogValues values;
  values.usePicture = (static_cast<uint32_t>(p.background) & kPictureFlag) != 0;
  values.path = std::string(FieldText(p.backgroundPath));
  values.colour = ColourFieldsOf(p.background);
  return values;
}

bool StorePageBackground(const PageBackgroundDialogValues& values, Project& project, int page, const DriveMap& drives,
                         MessageSink& sink) {
  if (values.usePicture) {
    if (!IsFullPath(values.path)) {
      sink.Error(WithDriveMapLine(kBackgroundPictureNotFullText));
      return false;
    }
    if (!DosFileExists(drives, values.path)) {
      sink.Error(kBackgroundPictureMissingText + Cp932ToUtf8Lossy(values.path));
      return false;
    }
  }
  MenuPage& p = project.pages[page];
  SetFieldText(p.backgroundPath, values.path);
  uint32_t word = static_cast<uint32_t>(ColourWordOf(values.colour));
  if (values.usePicture) word |= kPictureFlag;
  p.background = static_cast<int32_t>(word);
  return true;
}

}  // namespace brambling
