// Menu-button operations. Every one that changes the count or the grid
// re-places the picture labels attached to the buttons.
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
#include "edit/slot_runs.h"
#include "model/item_boxes.h"
#include "model/page_store.h"

namespace brambling {

namespace {

RepaintLevel AfterReplacing(MenuPage& page, PictureLabelAttachments& attachments, int from, int shift) {
  return ReplaceAttachedLabels(page, attachments, from, shift) ? RepaintLevel::Everything : RepaintLevel::Items;
}

// The count limits of one more menu button, with their messages.
bool MayAddMenuButton(EditContext& c) {
  const MenuPage& p = c.project.pages[c.page];
  if (p.menuButtonCount >= kMaxMenuButtons) {
    c.sink.Error(kMenuButtonLimitMessage);
    return false;
  }
  if (p.menuButtonCount + p.linkButtonCount >= kMaxButtons) {
    c.sink.Error(kButtonSumLimitMessage);
    return false;
  }
  if (SlotsInUse(c.project) + 1 > kSlotCapacity) {
    c.sink.Error(kMenuButtonTotalMessage);
    return false;
  }
  return true;
}

// Button 0 of a page that had none: the page-creation block, text and command.
void MakeFirstMenuButton(Project& project, int page) {
  MenuPage& p = project.pages[page];
  p.menuButtons = NewPageMenuButtons(p.domain, p.kind);
  const int slot = MenuButtonSlot(project, page, 0);
  SetFieldText(project.slotText[slot], FirstMenuButtonText());
  SlotCommand& command = project.slotCommand[slot];
  std::memset(command.command, 0, sizeof command.command);
  command.category = NewPageMenuButtonCategory(p.domain, p.kind);
  command.parameter1 = command.parameter2 = command.spare = 0;
  project.slotFontSize[slot] = 0;
}

bool RunMenuButtonDialog(EditContext& c, int button, const std::string& title) {
  DialogRequest<MenuButtonDialogValues> request{
      DialogKind::MenuButtons, title, c.page, button, MenuButtonValuesOf(c.project, c.page, button), {}};
  request.submit = [&](MenuButtonDialogValues& values) {
    StoreMenuButtons(values, c.project, c.page, button);
    return true;
  };
  return c.dialogs.Run(request);
}

std::optional<int> AskCount(EditContext& c, int n, bool adding, int maximum, const std::string& title) {
  DialogRequest<SeveralButtonsDialogValues> request{DialogKind::SeveralMenuButtons, title, c.page, n,
                                                    {adding, maximum, 0},           {}};
  int count = 0;
  request.submit = [&](SeveralButtonsDialogValues& values) {
    count = ClampInt(values.Count(), 1, maximum);
    return true;
  };
  if (!c.dialogs.Run(request)) return std::nullopt;
  return count;
}

}  // namespace

OperationResult EditMenuButton(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  if (n < 0 || n >= MenuButtonCountOf(p)) return NotKept();
  PictureLabelAttachments attachments = FindAttachments(p);
  if (!RunMenuButtonDialog(c, n, NumberedText(kMenuButtonEditTitle, n + 1))) return NotKept();
  return Kept(AfterReplacing(p, attachments, 0, 0));
}

OperationResult InsertMenuButton(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  PictureLabelAttachments attachments = FindAttachments(p);
  if (!MayAddMenuButton(c)) return NotKept();
  const int count = MenuButtonCountOf(p);
  const int at = count == 0 ? 0 : (n < 0 || n >= count ? count : n + 1);
  const int slot = MenuButtonSlot(c.project, c.page, at);
  OpenSlot(c.project, slot);
  if (count == 0) {
    MakeFirstMenuButton(c.project, c.page);
  } else {
    MoveSlot(c.project, slot, slot - 1);
  }
  p.menuButtonCount = count + 1;
  if (!RunMenuButtonDialog(c, at, NumberedText(kMenuButtonAddTitle, at + 1))) return NotKept();
  return Kept(AfterReplacing(p, attachments, at, 1));
}

OperationResult DeleteMenuButton(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  PictureLabelAttachments attachments = FindAttachments(p);
  const int count = MenuButtonCountOf(p);
  if (count == 0) {
    c.sink.Error(kNoMenuButtonMessage);
    return NotKept();
  }
  if (n < 0 || n >= count) return NotKept();
  if (!c.sink.AskYesNo(NumberedText(kMenuButtonDeleteQuestion, n + 1))) return NotKept();
  CloseSlot(c.project, MenuButtonSlot(c.project, c.page, n));
  p.menuButtonCount = count - 1;
  return Kept(AfterReplacing(p, attachments, n, -1));
}

OperationResult AddSeveralMenuButtons(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  PictureLabelAttachments attachments = FindAttachments(p);
  const int count = MenuButtonCountOf(p);
  int allowed = kMaxButtons - p.menuButtonCount - p.linkButtonCount;
  if (allowed <= 0) {
    c.sink.Error(kButtonSumLimitMessage);
    return NotKept();
  }
  const int free = kSlotCapacity - SlotsInUse(c.project);
  if (free <= 0) {
    c.sink.Error(kMenuButtonTotalMessage);
    return NotKept();
  }
  allowed = std::min(allowed, free);
  const bool fresh = count == 0;
  if (!fresh && (n < 0 || n >= count)) return NotKept();
  const std::string title = fresh ? kAddFreshMenuButtonsTitle : NumberedText(kAddMenuButtonsAfterTitle, n + 1);
  std::optional<int> chosen = AskCount(c, n, true, allowed, title);
  if (!chosen) return NotKept();

  const int source = fresh ? 0 : n;
  const int from = fresh ? 0 : n + 1;
  for (int j = 0; j < *chosen; ++j) {
    const int slot = MenuButtonSlot(c.project, c.page, from + j);
    OpenSlot(c.project, slot);
    if (fresh && j == 0) {
      MakeFirstMenuButton(c.project, c.page);
    } else {
      MoveSlot(c.project, slot, MenuButtonSlot(c.project, c.page, source));
    }
    ++p.menuButtonCount;
  }
  MenuButtonStyle& m = p.menuButtons;
  ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width, m.height,
                m.gapX, m.gapY);
  return Kept(AfterReplacing(p, attachments, from, *chosen));
}

OperationResult DeleteSeveralMenuButtons(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  PictureLabelAttachments attachments = FindAttachments(p);
  const int count = MenuButtonCountOf(p);
  if (n < 0 || n >= count) return NotKept();
  std::optional<int> chosen = AskCount(c, n, false, count - n, NumberedText(kDeleteMenuButtonsFromTitle, n + 1));
  if (!chosen) return NotKept();
  for (int j = 0; j < *chosen; ++j) {
    CloseSlot(c.project, MenuButtonSlot(c.project, c.page, n));
    --p.menuButtonCount;
  }
  return Kept(AfterReplacing(p, attachments, n, -*chosen));
}

OperationResult FlowInMenuButtonNames(EditContext& c, int n) {
  const MenuPage& p = c.project.pages[c.page];
  DialogRequest<FlowInDialogValues> request{
      DialogKind::MenuButtonFlowIn,
      kFlowInTitle,
      c.page,
      n,
      {std::string(FieldText(c.project.lastButtonTextFile)), true, MenuGridHorizontal(p)},
      {}};
  request.submit = [&](FlowInDialogValues& values) {
    std::optional<std::string> text = LoadFlowInText(c.drives, values.fileName);
    if (!text) {
      c.sink.Error(FlowInOpenFailureText(values.fileName));
      return false;
    }
    FlowInMenuButtons(c.project, c.page, values.horizontal, std::move(*text));
    SetFieldText(c.project.lastButtonTextFile, values.fileName);
    return true;
  };
  if (!c.dialogs.Run(request)) return NotKept();
  return Kept(RepaintLevel::Items);
}

OperationResult DeleteMenuButtonNames(EditContext& c) {
  if (!c.sink.AskYesNo(kClearMenuButtonNamesQuestion)) return NotKept();
  const int count = MenuButtonCountOf(c.project.pages[c.page]);
  for (int i = 0; i < count; ++i) c.project.slotText[MenuButtonSlot(c.project, c.page, i)][0] = '\0';
  return Kept(RepaintLevel::Items);
}

OperationResult MenuButtonAspectFix(EditContext& c) {
  MenuPage& p = c.project.pages[c.page];
  PictureLabelAttachments attachments = FindAttachments(p);
  MenuButtonStyle& m = p.menuButtons;
  const int height = static_cast<int>(2 * int64_t{m.width} / 3);
  // Keeping the row pitch (in 64 bits: the words may be anything).
  if (p.menuButtonCount > 1) m.gapY = SaturateInt(std::max<int64_t>(int64_t{m.gapY} + m.height - height, 0));
  m.height = height;
  ClampMenuGrid(p.menuButtonCount, m.itemsPerLine, m.horizontal, m.fontSize, m.originX, m.originY, m.width, m.height,
                m.gapX, m.gapY);
  return Kept(AfterReplacing(p, attachments, 0, 0));
}

}  // namespace brambling
