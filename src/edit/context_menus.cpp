#include "edit/context_menus.h"

#include <cstdio>

#include "model/item_boxes.h"

namespace brambling {

namespace {

std::string WithNumber(const char* pattern, int number) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(number));
  return text;
}

const MenuEntry kSeparator{};

std::vector<MenuEntry> LabelMenu(int n) {
  return {
      {WithNumber("ラベル%u編集...", n + 1), EditCommand::EditLabel, n},
      {WithNumber("ラベル%u追加...", n + 2), EditCommand::InsertLabel, n},
      {WithNumber("ラベル%u削除", n + 1), EditCommand::DeleteLabel, n},
      kSeparator,
      {"整列（全ラベル）", EditCommand::AlignLabels, n},
      {"メニューボタン下へ移動（画像付きラベル）", EditCommand::MovePictureLabelsUnderButtons, n},
      kSeparator,
      {"同一属性化（全ラベル）", EditCommand::SameAttributesAll, n},
      {"同一属性化（画像有無で対象区別）", EditCommand::SameAttributesGroup, n},
      kSeparator,
      {"テキストの流し込み（画像有無で対象区別）...", EditCommand::FlowInLabelGroup, n},
      {"テキストの流し込み（ラベル１個のみ）...", EditCommand::FlowInOneLabel, n},
      {"ラベル名称削除（画像有無で対象区別）", EditCommand::DeleteLabelNames, n},
      kSeparator,
      {"適正なアスペクト比に変更", EditCommand::LabelAspectFix, n},
  };
}

std::vector<MenuEntry> MenuButtonMenu(int n) {
  return {
      {WithNumber("メニューボタン%u編集...", n + 1), EditCommand::EditMenuButton, n},
      {WithNumber("メニューボタン%u追加...", n + 2), EditCommand::InsertMenuButton, n},
      {WithNumber("メニューボタン%u削除", n + 1), EditCommand::DeleteMenuButton, n},
      kSeparator,
      {"メニューボタン複数個追加...", EditCommand::AddSeveralMenuButtons, n},
      {"メニューボタン複数個削除...", EditCommand::DeleteSeveralMenuButtons, n},
      kSeparator,
      {"コマンド設定...", EditCommand::MenuButtonCommands, n},
      kSeparator,
      {"テキストの流し込み...", EditCommand::FlowInMenuButtons, n},
      {"全ボタン名称削除", EditCommand::DeleteMenuButtonNames, n},
      kSeparator,
      {"適正なアスペクト比に変更", EditCommand::MenuButtonAspectFix, n},
  };
}

std::vector<MenuEntry> LinkButtonMenu(int n) {
  return {
      {WithNumber("リンクボタン%u編集...", n + 1), EditCommand::EditLinkButton, n},
      {WithNumber("リンクボタン%u追加...", n + 2), EditCommand::InsertLinkButton, n},
      {WithNumber("リンクボタン%u削除", n + 1), EditCommand::DeleteLinkButton, n},
      kSeparator,
      {"コマンド設定...", EditCommand::LinkButtonCommands, n},
  };
}

std::vector<MenuEntry> PageMenu(const MenuPage& page) {
  std::vector<MenuEntry> entries = {
      {"ラベル追加...", EditCommand::AppendLabel, -1},
      {"メニューボタン追加...", EditCommand::AppendMenuButton, -1},
      {"リンクボタン追加...", EditCommand::AppendLinkButton, -1},
      kSeparator,
      {"ページ背景設定...", EditCommand::PageBackground, -1},
  };
  const int labels = LabelCountOf(page);
  if (labels > 0) entries.push_back(kSeparator);
  for (int i = 0; i < labels; ++i) entries.push_back({WithNumber("ラベル%u編集...", i + 1), EditCommand::EditLabel, i});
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
