// Every text the editing layer shows: its questions, errors and the titles
// of the dialogs it opens (UTF-8; "%u" takes a 1-based item number through
// NumberedText). The page store's limit messages stay with
// the page store.
#pragma once

#include <string>

namespace brambling {

// The text of a pattern with one item number ("ラベル%u編集", 3 → "ラベル3編集").
std::string NumberedText(const char* pattern, int number);

// Main window.
inline constexpr const char* kNewPageQuestion = "新規にページを作成しますか？";
inline constexpr const char* kDiscardAllQuestion = "全メニュー画面を破棄してよいですか？";
inline constexpr const char* kInitialiseQuestion =
    "全メニュー画面を破棄し、すべての設定を初期化します.\n実行しますか？";
inline constexpr const char* kLeaveQuestion = "終了しますか？";

// Pages.
inline constexpr const char* kClipboardTooSmallMessage =
    "メニューボタンが32個を越えるページはCLIP BOARDに保存できません.";
inline constexpr const char* kCutPageQuestion = "このページを削除してよいですか（内容はCLIP BOARDに保存）？";
inline constexpr const char* kDeletePageQuestion = "このページを削除してよいですか？";
inline constexpr const char* kReplaceBackgroundQuestion = "ページ背景を置き換えますか？";

// Labels.
inline constexpr const char* kLabelEditTitle = "ラベル%u編集";
inline constexpr const char* kLabelAddTitle = "ラベル%u追加";
inline constexpr const char* kNoLabelMessage = "ラベルが存在しません.";
inline constexpr const char* kLabelDeleteQuestion = "ラベル%uを削除しますか？";
inline constexpr const char* kSameAttributesQuestion = "すべてのラベルの属性を同一にしますか？";
inline constexpr const char* kSamePictureLabelAttributesQuestion = "画像ありのラベルの属性を同一にしますか？";
inline constexpr const char* kSamePlainLabelAttributesQuestion = "画像なしのラベルの属性を同一にしますか？";
inline constexpr const char* kLabelFlowInTitle = "テキストの流し込み（対象：ラベル%u）";
inline constexpr const char* kPictureLabelFlowInTitle = "テキストの流し込み（対象：画像ありラベル）";
inline constexpr const char* kPlainLabelFlowInTitle = "テキストの流し込み（対象：画像なしラベル）";
inline constexpr const char* kClearPictureLabelNamesQuestion = "画像ありのラベルの名称を削除しますか？";
inline constexpr const char* kClearPlainLabelNamesQuestion = "画像なしのラベルの名称を削除しますか？";

// Menu buttons.
inline constexpr const char* kMenuButtonEditTitle = "メニューボタン%u編集";
inline constexpr const char* kMenuButtonAddTitle = "メニューボタン%u追加";
inline constexpr const char* kNoMenuButtonMessage = "メニューボタンが存在しません.";
inline constexpr const char* kMenuButtonDeleteQuestion = "メニューボタン%uを削除しますか？";
inline constexpr const char* kAddFreshMenuButtonsTitle = "メニューボタンの追加（複数個，新規）";
inline constexpr const char* kAddMenuButtonsAfterTitle = "メニューボタンの追加（複数個，ボタン%uの次～）";
inline constexpr const char* kDeleteMenuButtonsFromTitle = "メニューボタンの削除（複数個，ボタン%u～）";
inline constexpr const char* kClearMenuButtonNamesQuestion = "全メニューボタンの名称を削除しますか？";

// Link buttons.
inline constexpr const char* kLinkButtonEditTitle = "リンクボタン%u編集";
inline constexpr const char* kLinkButtonAddTitle = "リンクボタン%u追加";
inline constexpr const char* kNoLinkButtonMessage = "リンクボタンが存在しません.";
inline constexpr const char* kLinkButtonDeleteQuestion = "リンクボタン%uを削除しますか？";

}  // namespace brambling
