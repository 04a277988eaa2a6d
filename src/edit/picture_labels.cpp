#include "edit/picture_labels.h"

#include "model/item_boxes.h"

namespace brambling {

bool PageUsesLabelPicture(const MenuPage& page) {
  for (int i = 0; i < LabelCountOf(page); ++i)
    if (LabelUsesPicture(page, i)) return true;
  return false;
}

PictureLabelAttachments FindAttachments(const MenuPage& page) {
  PictureLabelAttachments table;
  const int buttons = MenuButtonCountOf(page);
  for (int i = 0; i < LabelCountOf(page); ++i) {
    if (!LabelUsesPicture(page, i)) continue;
    const ItemRect label = LabelRect(page, i);
    for (int k = 0; k < buttons; ++k) {
      if (MenuButtonRect(page, k) == label) {
        table.attached[i] = true;
        table.button[i] = k;
        ++table.count;
        break;
      }
    }
  }
  return table;
}

bool ReplaceAttachedLabels(MenuPage& page, PictureLabelAttachments& attachments, int from, int shift) {
  if (attachments.count == 0) return false;
  const int buttons = MenuButtonCountOf(page);
  for (int i = 0; i < kMaxLabels; ++i) {
    if (!attachments.attached[i]) continue;
    int e = attachments.button[i];
    if (e >= from) e += shift;
    if (e < 0 || e >= buttons) {
      attachments.attached[i] = false;
      --attachments.count;
      continue;
    }
    attachments.button[i] = e;
    const ItemRect box = MenuButtonRect(page, e);
    page.labelX[i] = box.x;
    page.labelY[i] = box.y;
    page.labelWidth[i] = box.width;
    page.labelHeight[i] = box.height;
  }
  return true;
}

}  // namespace brambling
