#include "edit/label_dialog_values.h"

#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "edit/edit_messages.h"
#include "edit/picture_labels.h"
#include "model/page_store.h"
#include "platform/host_files.h"

namespace brambling {

LabelDialogValues LabelValuesOf(const Project& project, int page, int label) {
  const MenuPage& p = project.pages[page];
  const int slot = LabelSlot(project, page, label);
  LabelDialogValues values;
  values.text = std::string(FieldText(project.slotText[slot]));
  values.x = NumberText(p.labelX[label]);
  values.y = NumberText(p.labelY[label]);
  values.width = NumberText(p.labelWidth[label]);
  values.height = NumberText(p.labelHeight[label]);
  values.appearance = AppearanceFieldsOf(
      {p.labelFont[label], p.labelFontSize[label], p.labelLeftMargin[label], p.labelStyle[label],
       p.labelBackColour[label], p.labelBackTransparency[label], p.labelTextColour[label], p.labelDecoration[label]},
      project);
  values.usePicture = LabelUsesPicture(p, label);
  values.picturePath = std::string(FieldText(project.slotPath[slot]));
  return values;
}

std::optional<RepaintLevel> StoreLabel(const LabelDialogValues& values, Project& project, int page, int label,
                                       const DriveMap& drives, MessageSink& sink) {
  if (values.usePicture) {
    if (!IsFullPath(values.picturePath)) {
      sink.Error(WithDriveMapLine(kLabelPictureNotFullText));
      return std::nullopt;
    }
    if (!DosFileExists(drives, values.picturePath)) {
      sink.Error(kLabelPictureMissingText + Cp932ToUtf8Lossy(values.picturePath));
      return std::nullopt;
    }
  }
  MenuPage& p = project.pages[page];
  const int slot = LabelSlot(project, page, label);
  const bool usedPicture = LabelUsesPicture(p, label);
  const AppearanceWords words = AppearanceWordsOf(values.appearance);
  int x = NumberOf(values.x), y = NumberOf(values.y), w = NumberOf(values.width), h = NumberOf(values.height);
  ClampLabelBox(words.fontSize, x, y, w, h);

  uint32_t back = static_cast<uint32_t>(words.backColour);
  if (values.usePicture) {
    SetFieldText(project.slotPath[slot], values.picturePath);
    back |= kPictureFlag;
  }
  SetFieldText(project.slotText[slot], values.text);
  p.labelX[label] = x;
  p.labelY[label] = y;
  p.labelWidth[label] = w;
  p.labelHeight[label] = h;
  p.labelFont[label] = words.font;
  p.labelFontSize[label] = words.fontSize;
  p.labelLeftMargin[label] = ClampInt(words.leftMargin, 0, w);
  p.labelStyle[label] = words.style;
  p.labelBackColour[label] = static_cast<int32_t>(back);
  p.labelBackTransparency[label] = words.backTransparency;
  p.labelTextColour[label] = words.textColour;
  p.labelDecoration[label] = words.decoration;
  return usedPicture || values.usePicture ? RepaintLevel::Everything : RepaintLevel::BackgroundLayer;
}

}  // namespace brambling
