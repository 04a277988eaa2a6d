// The item operations a context menu, a double-click or a dialog starts.
#pragma once

namespace brambling {

enum class EditCommand {
  None,
  // Label menu (and the page menu's label entries).
  EditLabel,
  InsertLabel,
  DeleteLabel,
  AlignLabels,
  MovePictureLabelsUnderButtons,
  SameAttributesAll,
  SameAttributesGroup,
  FlowInLabelGroup,
  FlowInOneLabel,
  DeleteLabelNames,
  LabelAspectFix,
  // Menu-button menu.
  EditMenuButton,
  InsertMenuButton,
  DeleteMenuButton,
  AddSeveralMenuButtons,
  DeleteSeveralMenuButtons,
  MenuButtonCommands,
  FlowInMenuButtons,
  DeleteMenuButtonNames,
  MenuButtonAspectFix,
  // Link-button menu.
  EditLinkButton,
  InsertLinkButton,
  DeleteLinkButton,
  LinkButtonCommands,
  // Page menu.
  AppendLabel,
  AppendMenuButton,
  AppendLinkButton,
  PageBackground,
};

}  // namespace brambling
