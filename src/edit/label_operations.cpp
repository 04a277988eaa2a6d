// Label operations.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "edit/flow_in.h"
#include "edit/item_operations.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// The label dialog on label n; true after "設定(&S)".
bool RunLabelDialog(EditContext& c, int n, const std::string& title, RepaintLevel& level) {
  DialogRequest<LabelDialogValues> request{
      DialogKind::Label, title, c.page, n, LabelValuesOf(c.project, c.page, n), {}};
  request.submit = [&](LabelDialogValues& values) {
    std::optional<RepaintLevel> stored = StoreLabel(values, c.project, c.page, n, c.drives, c.sink);
    if (stored) level = *stored;
    return stored.has_value();
  };
  return c.dialogs.Run(request);
}

}  // namespace

OperationResult EditLabel(EditContext& c, int n) {
  if (n < 0 || n >= LabelCountOf(c.project.pages[c.page])) return NotKept();
  RepaintLevel level = RepaintLevel::BackgroundLayer;
  if (!RunLabelDialog(c, n, NumberedText(kLabelEditTitle, n + 1), level)) return NotKept();
  return Kept(level);
}

OperationResult InsertLabel(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  const int count = LabelCountOf(p);
  if (count >= kMaxLabels) {
    c.sink.Error(kLabelLimitMessage);
    return NotKept();
  }
  const int first = FirstSlotOf(c.project, c.page);
  const int at = n < 0 || n >= count ? count : n + 1;
  if (count == 0) {
    SetNewPageLabel(p, 0);
    SetFieldText(c.project.slotText[first], Cp932(kNewLabelName));
    std::memset(c.project.slotPath[first], 0, kPathSize);
  } else {
    for (int i = count - 1; i >= at; --i) CopyLabel(c.project, c.page, first, i + 1, i);
    CopyLabel(c.project, c.page, first, at, at - 1);
    p.labelY[at] = SaturateInt(int64_t{p.labelY[at]} + p.labelHeight[at]);
  }
  p.labelCount = count + 1;
  RepaintLevel level = RepaintLevel::Everything;
  if (!RunLabelDialog(c, count == 0 ? 0 : at, NumberedText(kLabelAddTitle, (count == 0 ? 0 : at) + 1), level))
    return NotKept();
  return Kept(RepaintLevel::Everything);
}

OperationResult DeleteLabel(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  const int count = LabelCountOf(p);
  if (count == 0) {
    c.sink.Error(kNoLabelMessage);
    return NotKept();
  }
  if (n < 0 || n >= count) return NotKept();
  if (!c.sink.AskYesNo(NumberedText(kLabelDeleteQuestion, n + 1))) return NotKept();
  const int first = FirstSlotOf(c.project, c.page);
  for (int i = n; i + 1 < count; ++i) CopyLabel(c.project, c.page, first, i, i + 1);
  p.labelCount = count - 1;
  return Kept(RepaintLevel::Everything);
}

OperationResult AlignLabels(EditContext& c) {
  MenuPage& p = c.project.pages[c.page];
  const int count = LabelCountOf(p);
  const PictureLabelAttachments attachments = FindAttachments(p);
  // Each label takes the x of the highest label above it within 19 pixels
  // horizontally, then the y of the leftmost label beside it within 19
  // pixels vertically. Label 0 never moves; attached labels take no part.
  for (int j = 1; j < count; ++j) {
    if (attachments.attached[j]) continue;
    const int xj = p.labelX[j];
    int bestY = p.labelY[j];
    for (int k = 0; k < count; ++k) {
      if (k == j || attachments.attached[k]) continue;
      const int64_t dx = int64_t{p.labelX[k]} - xj;
      if (p.labelY[k] < bestY && dx > -20 && dx < 20) {
        bestY = p.labelY[k];
        p.labelX[j] = p.labelX[k];
      }
    }
  }
  for (int i = 1; i < count; ++i) {
    if (attachments.attached[i]) continue;
    const int yi = p.labelY[i];
    int bestX = p.labelX[i];
    for (int k = 0; k < count; ++k) {
      if (k == i || attachments.attached[k]) continue;
      const int64_t dy = int64_t{p.labelY[k]} - yi;
      if (p.labelX[k] < bestX && dy > -20 && dy < 20) {
        bestX = p.labelX[k];
        p.labelY[i] = p.labelY[k];
      }
    }
  }
  return Kept(RepaintLevel::BackgroundLayer);
}

OperationResult MovePictureLabelsUnderButtons(EditContext& c) {
  MenuPage& p = c.project.pages[c.page];
  const int buttons = MenuButtonCountOf(p);
  int k = 0;
  for (int i = 0; i < LabelCountOf(p) && k < buttons; ++i) {
    if (!LabelUsesPicture(p, i)) continue;
    const ItemRect box = MenuButtonRect(p, k++);
    p.labelX[i] = box.x;
    p.labelY[i] = box.y;
    p.labelWidth[i] = box.width;
    p.labelHeight[i] = box.height;
  }
  return Kept(RepaintLevel::Everything);
}

OperationResult SameLabelAttributes(EditContext& c, int n, bool pictureGroupOnly) {
  MenuPage& p = c.project.pages[c.page];
  const int count = LabelCountOf(p);
  if (n < 0 || n >= count) return NotKept();
  const bool picture = LabelUsesPicture(p, n);
  const char* question = !pictureGroupOnly ? kSameAttributesQuestion
                         : picture         ? kSamePictureLabelAttributesQuestion
                                           : kSamePlainLabelAttributesQuestion;
  if (!c.sink.AskYesNo(question)) return NotKept();
  const int first = FirstSlotOf(c.project, c.page);
  for (int i = 0; i < count; ++i) {
    if (i == n || (pictureGroupOnly && LabelUsesPicture(p, i) != picture)) continue;
    p.labelWidth[i] = p.labelWidth[n];
    p.labelHeight[i] = p.labelHeight[n];
    p.labelFont[i] = p.labelFont[n];
    p.labelFontSize[i] = p.labelFontSize[n];
    p.labelLeftMargin[i] = p.labelLeftMargin[n];
    p.labelStyle[i] = p.labelStyle[n];
    p.labelBackColour[i] = p.labelBackColour[n];
    p.labelBackTransparency[i] = p.labelBackTransparency[n];
    p.labelTextColour[i] = p.labelTextColour[n];
    p.labelDecoration[i] = p.labelDecoration[n];
    if (picture && c.project.slotPath[first + i][0] == '\0')
      std::memcpy(c.project.slotPath[first + i], c.project.slotPath[first + n], kPathSize);
  }
  return Kept(RepaintLevel::Everything);
}

OperationResult FlowInLabels(EditContext& c, int n, bool oneLabel) {
  const MenuPage& p = c.project.pages[c.page];
  if (n < 0 || n >= LabelCountOf(p)) return NotKept();
  const bool picture = LabelUsesPicture(p, n);
  const std::string title = oneLabel  ? NumberedText(kLabelFlowInTitle, n + 1)
                            : picture ? kPictureLabelFlowInTitle
                                      : kPlainLabelFlowInTitle;
  DialogRequest<FlowInDialogValues> request{DialogKind::LabelFlowIn,
                                            title,
                                            c.page,
                                            n,
                                            {std::string(FieldText(c.project.lastLabelTextFile)), false, false},
                                            {}};
  request.submit = [&](FlowInDialogValues& values) {
    std::optional<std::string> text = LoadFlowInText(c.drives, values.fileName);
    if (!text) {
      c.sink.Error(FlowInOpenFailureText(values.fileName));
      return false;
    }
    if (oneLabel) {
      FlowInOneLabel(c.project, c.page, n, std::move(*text));
    } else {
      FlowInLabelGroup(c.project, c.page, picture, std::move(*text));
    }
    SetFieldText(c.project.lastLabelTextFile, values.fileName);
    return true;
  };
  if (!c.dialogs.Run(request)) return NotKept();
  return Kept(RepaintLevel::Everything);
}

OperationResult DeleteLabelNames(EditContext& c, int n) {
  const MenuPage& p = c.project.pages[c.page];
  const int count = LabelCountOf(p);
  if (n < 0 || n >= count) return NotKept();
  const bool picture = LabelUsesPicture(p, n);
  if (!c.sink.AskYesNo(picture ? kClearPictureLabelNamesQuestion : kClearPlainLabelNamesQuestion)) return NotKept();
  for (int i = 0; i < count; ++i)
    if (LabelUsesPicture(p, i) == picture) c.project.slotText[LabelSlot(c.project, c.page, i)][0] = '\0';
  return Kept(RepaintLevel::Everything);
}

OperationResult LabelAspectFix(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  if (n < 0 || n >= LabelCountOf(p)) return NotKept();
  const int h = static_cast<int>(std::max<int64_t>(2 * int64_t{p.labelWidth[n]} / 3, 1));
  p.labelHeight[n] = h;
  p.labelY[n] = ClampInt(p.labelY[n], 0, 480 - h);
  return Kept(RepaintLevel::Everything);
}

}  // namespace brambling
