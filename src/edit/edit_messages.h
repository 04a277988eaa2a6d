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

// Context menus of the canvas ("%u": the item's number, or the number
// after it for the "追加" entries).
inline constexpr const char* kEditLabelEntry = "ラベル%u編集...";
inline constexpr const char* kInsertLabelEntry = "ラベル%u追加...";
inline constexpr const char* kDeleteLabelEntry = "ラベル%u削除";
inline constexpr const char* kAlignLabelsEntry = "整列（全ラベル）";
inline constexpr const char* kMovePictureLabelsEntry = "メニューボタン下へ移動（画像付きラベル）";
inline constexpr const char* kSameAttributesAllEntry = "同一属性化（全ラベル）";
inline constexpr const char* kSameAttributesGroupEntry = "同一属性化（画像有無で対象区別）";
inline constexpr const char* kFlowInLabelGroupEntry = "テキストの流し込み（画像有無で対象区別）...";
inline constexpr const char* kFlowInOneLabelEntry = "テキストの流し込み（ラベル１個のみ）...";
inline constexpr const char* kDeleteLabelNamesEntry = "ラベル名称削除（画像有無で対象区別）";
inline constexpr const char* kAspectFixEntry = "適正なアスペクト比に変更";
inline constexpr const char* kEditMenuButtonEntry = "メニューボタン%u編集...";
inline constexpr const char* kInsertMenuButtonEntry = "メニューボタン%u追加...";
inline constexpr const char* kDeleteMenuButtonEntry = "メニューボタン%u削除";
inline constexpr const char* kAddSeveralMenuButtonsEntry = "メニューボタン複数個追加...";
inline constexpr const char* kDeleteSeveralMenuButtonsEntry = "メニューボタン複数個削除...";
inline constexpr const char* kCommandsEntry = "コマンド設定...";
inline constexpr const char* kFlowInMenuButtonsEntry = "テキストの流し込み...";
inline constexpr const char* kDeleteMenuButtonNamesEntry = "全ボタン名称削除";
inline constexpr const char* kEditLinkButtonEntry = "リンクボタン%u編集...";
inline constexpr const char* kInsertLinkButtonEntry = "リンクボタン%u追加...";
inline constexpr const char* kDeleteLinkButtonEntry = "リンクボタン%u削除";
inline constexpr const char* kAppendLabelEntry = "ラベル追加...";
inline constexpr const char* kAppendMenuButtonEntry = "メニューボタン追加...";
inline constexpr const char* kAppendLinkButtonEntry = "リンクボタン追加...";
inline constexpr const char* kPageBackgroundEntry = "ページ背景設定...";

// The item dialogs' lists and their words.
inline constexpr const char* kNotSetWord = "無効";  // first entry of the individual size and forced select lists
inline constexpr const char* kTransparentWord = " 透過";
inline constexpr const char* kOpaqueWord = " 不透過";
inline constexpr const char* kFrameKindWords[16] = {
    "細線-灰色", "細線-青", "細線-赤", "細線-ﾋﾟﾝｸ", "細線-緑", "細線-水色", "細線-黄", "細線-白",
    "太線-灰色", "太線-青", "太線-赤", "太線-ﾋﾟﾝｸ", "太線-緑", "太線-水色", "太線-黄", "太線-白"};
inline constexpr const char* kHighlightWords[2] = {"矩形領域", "文字のみ"};
// After kNotSetWord: the forced select list's special entries.
inline constexpr const char* kForcedSelectSpecialWords[3] = {"先頭のメニューボタン 通常", "先頭のリンクボタン",
                                                             "末尾のリンクボタン"};
inline constexpr const char* kDecorationWords[7] = {"なし",       "淡色枠", "影",  "ｸﾞﾗﾃﾞｰｼｮﾝ1",
                                                    "ｸﾞﾗﾃﾞｰｼｮﾝ2", "3D強調", "太枠"};
inline constexpr const char* kStyleWords[4] = {"太字", "ｲﾀﾘｯｸ", "下線", "影"};
// Characters typed into a text field that CP932 has no code for: the
// first line, then the characters (one space between), then the last line.
inline constexpr const char* kOutsideCp932Lead =
    "次の文字はプロジェクトに保存できません（Shift-JIS にない文字です）.\n文字：";
inline constexpr const char* kOutsideCp932Tail = "\n別の文字に置き換えてください.";

}  // namespace brambling
