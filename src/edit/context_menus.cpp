#include "edit/context_menus.h"

#include "edit/edit_messages.h"
#include "model/item_boxes.h"

namespace brambling {

namespace {

const MenuEntry kSeparator{};

std::vector<MenuEntry> LabelMenu(int n) {
  return {
      {NumberedText(kEditLabelEntry, n + 1), EditCommand::EditLabel, n},
      {NumberedText(kInsertLabelEntry, n + 2), EditCommand::InsertLabel, n},
      {NumberedText(kDeleteLabelEntry, n + 1), EditCommand::DeleteLabel, n},
      kSeparator,
      {kAlignLabelsEntry, EditCommand::AlignLabels, n},
      {kMovePictureLabelsEntry, EditCommand::MovePictureLabelsUnderButtons, n},
      kSeparator,
      {kSameAttributesAllEntry, EditCommand::SameAttributesAll, n},
      {kSameAttributesGroupEntry, EditCommand::SameAttributesGroup, n},
      kSeparator,
      {kFlowInLabelGroupEntry, EditCommand::FlowInLabelGroup, n},
      {kFlowInOneLabelEntry, EditCommand::FlowInOneLabel, n},
      {kDeleteLabelNamesEntry, EditCommand::DeleteLabelNames, n},
      kSeparator,
      {kAspectFixEntry, EditCommand::LabelAspectFix, n},
  };
}

std::vector<MenuEntry> MenuButtonMenu(int n) {
  return {
      {NumberedText(kEditMenuButtonEntry, n + 1), EditCommand::EditMenuButton, n},
      {NumberedText(kInsertMenuButtonEntry, n + 2), EditCommand::InsertMenuButton, n},
      {NumberedText(kDeleteMenuButtonEntry, n + 1), EditCommand::DeleteMenuButton, n},
      kSeparator,
      {kAddSeveralMenuButtonsEntry, EditCommand::AddSeveralMenuButtons, n},
      {kDeleteSeveralMenuButtonsEntry, EditCommand::DeleteSeveralMenuButtons, n},
      kSeparator,
      {kCommandsEntry, EditCommand::MenuButtonCommands, n},
      kSeparator,
      {kFlowInMenuButtonsEntry, EditCommand::FlowInMenuButtons, n},
      {kDeleteMenuButtonNamesEntry, EditCommand::DeleteMenuButtonNames, n},
      kSeparator,
      {kAspectFixEntry, EditCommand::MenuButtonAspectFix, n},
  };
}

std::vector<MenuEntry> LinkButtonMenu(int n) {
  return {
      {NumberedText(kEditLinkButtonEntry, n + 1), EditCommand::EditLinkButton, n},
      {NumberedText(kInsertLinkButtonEntry, n + 2), EditCommand::InsertLinkButton, n},
      {NumberedText(kDeleteLinkButtonEntry, n + 1), EditCommand::DeleteLinkButton, n},
      kSeparator,
      {kCommandsEntry, EditCommand::LinkButtonCommands, n},
  };
}

std::vector<MenuEntry> PageMenu(const MenuPage& page) {
  std::vector<MenuEntry> entries = {
      {kAppendLabelEntry, EditCommand::AppendLabel, -1},
      {kAppendMenuButtonEntry, EditCommand::AppendMenuButton, -1},
      {kAppendLinkButtonEntry, EditCommand::AppendLinkButton, -1},
      kSeparator,
      {kPageBackgroundEntry, EditCommand::PageBackground, -1},
  };
  const int labels = LabelCountOf(page);
  if (labels > 0) entries.push_back(kSeparator);
  for (int i = 0; i < labels; ++i) entries.push_back({NumberedText(kEditLabelEntry, i + 1), EditCommand::EditLabel, i});
  return entries;
}

}  // namespace

std::vector<MenuEntry> ContextMenuOf(const MenuPage& page, const Hit& hit) {
  switch (hit.kind) {
    case ItemKind::Label: return LabelMenu(hit.index);
    case ItemKind::MenuButton: return MenuButtonMenu(hit.index);
    case ItemKind::LinkButton: return LinkButtonMenu(hit.index);
    case ItemKind::None: break;
  }
  return PageMenu(page);
}

std::string StepLabelOf(const std::string& entryText) {
  constexpr std::string_view kEllipsis = "...";
  if (entryText.size() >= kEllipsis.size() && entryText.ends_with(kEllipsis))
    return entryText.substr(0, entryText.size() - kEllipsis.size());
  return entryText;
}

}  // namespace brambling
