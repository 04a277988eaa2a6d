// Picture labels glued to menu buttons. A label is attached to button k
// when it shows its own picture (bit 31 of labelBackColour) and its box is
// exactly the box of button k in the current grid; the first such k is
// taken. Menu-button operations note the attachments before they change the
// grid and re-place the attached labels afterwards.
#pragma once

#include "model/project.h"

namespace brambling {

inline constexpr uint32_t kPictureFlag = 0x80000000u;  // background words of pages and labels

inline bool LabelUsesPicture(const MenuPage& page, int label) {
  return (static_cast<uint32_t>(page.labelBackColour[label]) & kPictureFlag) != 0;
}
bool PageUsesLabelPicture(const MenuPage& page);

struct PictureLabelAttachments {
  bool attached[kMaxLabels] = {};
  int button[kMaxLabels] = {};
  int count = 0;
};
PictureLabelAttachments FindAttachments(const MenuPage& page);

// Every attached label whose button index e is at least from takes e + shift;
// a label whose new index is no button keeps its place and is no longer
// attached, the others take the box of their button. True when any label
// was attached (the label pictures then need reloading or re-pasting).
bool ReplaceAttachedLabels(MenuPage& page, PictureLabelAttachments& attachments, int from, int shift);

}  // namespace brambling
