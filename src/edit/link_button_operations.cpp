// Link-button operations: the four link slots of a run are fixed, so
// inserting and deleting moves slots only within them.
#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "base/text_fields.h"
#include "edit/edit_messages.h"
#include "edit/item_operations.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "nav/button_command.h"
#include "platform/host_paths.h"

namespace brambling {

namespace {

// Category 10 with parameter 1 = 2 (a chosen page), individual size 0.
void SetLinkDefaultCommand(Project& project, int slot) {
  SlotCommand& command = project.slotCommand[slot];
  std::memset(command.command, 0, sizeof command.command);
  command.category = PageOrPgc;
  command.parameter1 = 2;
  command.parameter2 = 0;
  command.spare = 0;
  project.slotFontSize[slot] = 0;
}

bool RunLinkButtonDialog(EditContext& c, int button, const std::string& title) {
  DialogRequest<LinkButtonDialogValues> request{
      DialogKind::LinkButtons, title, c.page, button, LinkButtonValuesOf(c.project, c.page, button), {}};
  request.submit = [&](LinkButtonDialogValues& values) {
    StoreLinkButtons(values, c.project, c.page, button);
    return true;
  };
  return c.dialogs.Run(request);
}

}  // namespace

OperationResult EditLinkButton(EditContext& c, int n) {
  if (n < 0 || n >= LinkButtonCountOf(c.project.pages[c.page])) return NotKept();
  if (!RunLinkButtonDialog(c, n, NumberedText(kLinkButtonEditTitle, n + 1))) return NotKept();
  return Kept(RepaintLevel::Items);
}

OperationResult InsertLinkButton(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  if (p.linkButtonCount >= kMaxLinkButtons) {
    c.sink.Error(kLinkButtonLimitMessage);
    return NotKept();
  }
  if (p.menuButtonCount + p.linkButtonCount >= kMaxButtons) {
    c.sink.Error(kButtonSumLimitMessage);
    return NotKept();
  }
  const int count = LinkButtonCountOf(p);
  const bool appending = n < 0 || n >= count;
  const int at = count == 0 ? 0 : (appending ? count : n + 1);
  const int base = LinkButtonSlot(c.project, c.page, 0);
  for (int i = count - 1; i >= at; --i) MoveSlot(c.project, base + i + 1, base + i);
  if (count == 0) {
    p.linkButtons = NewPageLinkButtons();
    SetFieldText(c.project.slotText[base], Utf8ToCp932("≫").value_or(""));
    SetLinkDefaultCommand(c.project, base);
  } else {
    MoveSlot(c.project, base + at, base + at - 1);
    if (!appending) SetLinkDefaultCommand(c.project, base + at);
  }
  p.linkButtonCount = count + 1;
  if (!RunLinkButtonDialog(c, at, NumberedText(kLinkButtonAddTitle, at + 1))) return NotKept();
  return Kept(RepaintLevel::Items);
}

OperationResult DeleteLinkButton(EditContext& c, int n) {
  MenuPage& p = c.project.pages[c.page];
  const int count = LinkButtonCountOf(p);
  if (count == 0) {
    c.sink.Error(kNoLinkButtonMessage);
    return NotKept();
  }
  if (n < 0 || n >= count) return NotKept();
  if (!c.sink.AskYesNo(NumberedText(kLinkButtonDeleteQuestion, n + 1))) return NotKept();
  const int base = LinkButtonSlot(c.project, c.page, 0);
  for (int i = n; i + 1 < count; ++i) MoveSlot(c.project, base + i, base + i + 1);
  p.linkButtonCount = count - 1;
  return Kept(RepaintLevel::Items);
}

OperationResult ButtonCommands(EditContext& c, CommandDialogKind kind, int n) {
  const MenuPage& p = c.project.pages[c.page];
  const int count = kind == CommandDialogKind::MenuButtons ? MenuButtonCountOf(p) : LinkButtonCountOf(p);
  if (n < 0 || n >= count) return NotKept();
  CommandDialogModel model(c.project, kind, c.page, n);
  const std::string title = model.Title();
  DialogRequest<CommandDialogModel> request{
      kind == CommandDialogKind::MenuButtons ? DialogKind::MenuButtonCommands : DialogKind::LinkButtonCommands,
      title,
      c.page,
      n,
      std::move(model),
      {}};
  request.submit = [&](CommandDialogModel& values) {
    if (!values.Set(c.sink)) return false;
    values.StoreInto(c.project);
    return true;
  };
  if (!c.dialogs.Run(request)) return NotKept();
  return Kept(RepaintLevel::Nothing);
}

OperationResult PageBackground(EditContext& c) {
  DialogRequest<PageBackgroundDialogValues> request{
      DialogKind::PageBackground, kPageBackgroundTitle, c.page, -1, PageBackgroundValuesOf(c.project, c.page), {}};
  request.submit = [&](PageBackgroundDialogValues& values) {
    return StorePageBackground(values, c.project, c.page, c.drives, c.sink);
  };
  if (!c.dialogs.Run(request)) return NotKept();
  return Kept(RepaintLevel::Everything);
}

}  // namespace brambling
