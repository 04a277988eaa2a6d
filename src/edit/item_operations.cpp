#include "edit/item_operations.h"

#include "edit/context_menus.h"
#include "edit/hit_testing.h"
#include "model/item_boxes.h"

namespace brambling {

OperationResult RunItemOperation(EditCommand command, int item, EditContext& c) {
  if (c.page < 0 || c.page >= c.project.pageCount) return NotKept();
  switch (command) {
    case EditCommand::EditLabel: return EditLabel(c, item);
    case EditCommand::InsertLabel: return InsertLabel(c, item);
    case EditCommand::AppendLabel: return InsertLabel(c, -1);
    case EditCommand::DeleteLabel: return DeleteLabel(c, item);
    case EditCommand::AlignLabels: return AlignLabels(c);
    case EditCommand::MovePictureLabelsUnderButtons: return MovePictureLabelsUnderButtons(c);
    case EditCommand::SameAttributesAll: return SameLabelAttributes(c, item, false);
    case EditCommand::SameAttributesGroup: return SameLabelAttributes(c, item, true);
    case EditCommand::FlowInLabelGroup: return FlowInLabels(c, item, false);
    case EditCommand::FlowInOneLabel: return FlowInLabels(c, item, true);
    case EditCommand::DeleteLabelNames: return DeleteLabelNames(c, item);
    case EditCommand::LabelAspectFix: return LabelAspectFix(c, item);
    case EditCommand::EditMenuButton: return EditMenuButton(c, item);
    case EditCommand::InsertMenuButton: return InsertMenuButton(c, item);
    case EditCommand::AppendMenuButton: return InsertMenuButton(c, -1);
    case EditCommand::DeleteMenuButton: return DeleteMenuButton(c, item);
    case EditCommand::AddSeveralMenuButtons: return AddSeveralMenuButtons(c, item);
    case EditCommand::DeleteSeveralMenuButtons: return DeleteSeveralMenuButtons(c, item);
    case EditCommand::MenuButtonCommands: return ButtonCommands(c, CommandDialogKind::MenuButtons, item);
    case EditCommand::FlowInMenuButtons: return FlowInMenuButtonNames(c, item);
    case EditCommand::DeleteMenuButtonNames: return DeleteMenuButtonNames(c);
    case EditCommand::MenuButtonAspectFix: return MenuButtonAspectFix(c);
    case EditCommand::EditLinkButton: return EditLinkButton(c, item);
    case EditCommand::InsertLinkButton: return InsertLinkButton(c, item);
    case EditCommand::AppendLinkButton: return InsertLinkButton(c, -1);
    case EditCommand::DeleteLinkButton: return DeleteLinkButton(c, item);
    case EditCommand::LinkButtonCommands: return ButtonCommands(c, CommandDialogKind::LinkButtons, item);
    case EditCommand::PageBackground: return PageBackground(c);
    case EditCommand::None: break;
  }
  return NotKept();
}

std::string ItemOperationLabel(const MenuPage& page, EditCommand command, int item) {
  // The entry's own text, from the menu it belongs to.
  Hit hit;
  switch (command) {
    case EditCommand::AppendLabel:
    case EditCommand::AppendMenuButton:
    case EditCommand::AppendLinkButton:
    case EditCommand::PageBackground: break;
    case EditCommand::EditLinkButton:
    case EditCommand::InsertLinkButton:
    case EditCommand::DeleteLinkButton:
    case EditCommand::LinkButtonCommands: hit = {ItemKind::LinkButton, item, {}}; break;
    case EditCommand::EditMenuButton:
    case EditCommand::InsertMenuButton:
    case EditCommand::DeleteMenuButton:
    case EditCommand::AddSeveralMenuButtons:
    case EditCommand::DeleteSeveralMenuButtons:
    case EditCommand::MenuButtonCommands:
    case EditCommand::FlowInMenuButtons:
    case EditCommand::DeleteMenuButtonNames:
    case EditCommand::MenuButtonAspectFix: hit = {ItemKind::MenuButton, item, {}}; break;
    default: hit = {ItemKind::Label, item, {}}; break;
  }
  for (const MenuEntry& entry : ContextMenuOf(page, hit))
    if (entry.command == command && (entry.item == item || hit.kind == ItemKind::None)) return StepLabelOf(entry.text);
  return {};
}

}  // namespace brambling
