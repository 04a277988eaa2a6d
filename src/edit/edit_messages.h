// Every text the editing layer shows: its questions and errors, the titles
// of its windows and dialogs, the context menus, the dialogs' lists, the
// undo steps and the films window's lines (UTF-8; "%u" takes a 1-based item
// number through NumberedText). The page store's limit messages are the model's
// (model/model_messages.h).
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

// Undo steps: what "元に戻す" and "やり直し" name.
inline constexpr const char* kUndoText = "元に戻す";
inline constexpr const char* kRedoText = "やり直し";
inline constexpr const char* kLabelMoveStep = "ラベル%u移動";
inline constexpr const char* kLabelResizeStep = "ラベル%uサイズ変更";
inline constexpr const char* kMenuButtonSpacingStep = "メニューボタン間隔変更";
inline constexpr const char* kMenuButtonMoveStep = "メニューボタン移動";
inline constexpr const char* kMenuButtonResizeStep = "メニューボタンサイズ変更";
inline constexpr const char* kLinkButtonResizeStep = "リンクボタンサイズ変更";
inline constexpr const char* kLinkButtonMoveStep = "リンクボタン移動";
inline constexpr const char* kBlindMenuStep = "ﾌﾞﾗｲﾝﾄﾞﾒﾆｭｰ";
inline constexpr const char* kCopyPageStep = "複製→CLIP";
inline constexpr const char* kCutPageStep = "削除→CLIP";
inline constexpr const char* kPasteBeforeStep = "CLIP→挿入";
inline constexpr const char* kPasteAfterStep = "CLIP→追加";
inline constexpr const char* kDeletePageStep = "ﾍﾟｰｼﾞ削除";
inline constexpr const char* kNewPageStep = "新ﾍﾟｰｼﾞ追加";
inline constexpr const char* kPreviousPageStep = "前ﾍﾟｰｼﾞ";
inline constexpr const char* kNextPageStep = "次ﾍﾟｰｼﾞ";
inline constexpr const char* kFirstPlayStep = "First Play";
inline constexpr const char* kDisplayTimeStep = "表示時間";
inline constexpr const char* kDropFileStep = "ファイルのドロップ";
inline constexpr const char* kDiscardAllStep = "全ﾒﾆｭｰ破棄";
inline constexpr const char* kInitialiseStep = "全初期化";
inline constexpr const char* kNewMenuPageStep = "新規ページ作成";

// The editor window: its title, the page counter ("2／3") and the status
// line's item words (indexed by ItemKind).
inline constexpr const char* kEditorWindowTitle = "メニュー画面の編集";
inline constexpr const char* kTitleMenuEditorTitle = "タイトルメニューの編集   Page %d";
// "%s": one of the model's kMenuKindNames, or kSubMenuName.
inline constexpr const char* kVtsMenuEditorTitle = "%sの編集   VTS %02u   Page %d";
inline constexpr const char* kSubMenuName = "サブメニュー";
inline constexpr const char* kPageCounterPattern = "%u／%u";
inline constexpr const char* kStatusItemWords[4] = {"", "ﾗﾍﾞﾙ", "ﾒﾆｭｰﾎﾞﾀﾝ", "ﾘﾝｸﾎﾞﾀﾝ"};
// The name a new page's first label gets.
inline constexpr const char* kNewLabelName = "ラベル";

// The main window's First Play line ("◆ First Play： ﾍﾟｰｼﾞ 3").
inline constexpr const char* kFirstPlayPageLead = "◆ First Play： ﾍﾟｰｼﾞ ";
inline constexpr const char* kNoFirstPlayText = "◆ First Play： なし";

// Picture paths of the item dialogs, and the flow-in file ("ファイル名：" +
// the DOS path follows the Missing and CannotOpen texts).
inline constexpr const char* kLabelPictureNotFullText =
    "ラベル用背景画像（JPEG/BMP）はフルパス（例：C:\\INPUT\\A.JPG）で指定してください.";
inline constexpr const char* kLabelPictureMissingText = "背景画像が存在しません.\nファイル名：";
inline constexpr const char* kBackgroundPictureNotFullText =
    "JPEG/BMPファイルはフルパス（例：C:\\INPUT\\A.JPG）で指定してください.";
inline constexpr const char* kBackgroundPictureMissingText = "JPEG/BMPファイルが存在しません.\nファイル名：";
inline constexpr const char* kFlowInCannotOpenText = "ファイルが開けません.\nファイル名：";

// Chapter menus made from a film.
inline constexpr const char* kChapterButtonPattern = "ﾁｬﾌﾟﾀｰ %02d";
inline constexpr const char* kNoChaptersMessage = "チャプターがありません.";

// The command dialog.
inline constexpr const char* kMenuButtonCommandsTitle = "コマンド設定（メニューボタン）";
inline constexpr const char* kLinkButtonCommandsTitle = "コマンド設定（リンクボタン）";

// The check's window and the question before a build.
inline constexpr const char* kCheckWindowTitle = "点検結果";
inline constexpr const char* kNoFindingsText = "問題は見つかりませんでした.";
inline constexpr const char* kFindingCountTail = " 件の指摘があります.";
inline constexpr const char* kDisobeyingButtonsLine = "次のボタンはコマンドのとおりに動作しません.\n";
// "…（全 12 件）": more findings than the question lists.
inline constexpr const char* kMoreFindingsLead = "…（全 ";
inline constexpr const char* kMoreFindingsTail = " 件）\n";
inline constexpr const char* kContinueQuestion = "続行しますか？";

// The small dialogs, the item dialogs' notes and the page background.
inline constexpr const char* kFlowInTitle = "テキストの流し込み";
inline constexpr const char* kAddSeveralTitle = "メニューボタンの追加（複数個）";
inline constexpr const char* kDeleteSeveralTitle = "メニューボタンの削除（複数個）";
inline constexpr const char* kAddSeveralPrompt = "追加するボタン数：";
inline constexpr const char* kDeleteSeveralPrompt = "削除するボタン数：";
inline constexpr const char* kItemsDownPerLineLabel = "縦方向項目数：";
inline constexpr const char* kItemsAcrossPerLineLabel = "横方向項目数：";
inline constexpr const char* kMenuButtonFootnote = "★印以外は、全ﾒﾆｭｰﾎﾞﾀﾝ共通の設定です。";
inline constexpr const char* kLinkButtonFootnote = "★印以外は、全ﾘﾝｸﾎﾞﾀﾝ共通の設定です。";
inline constexpr const char* kLinkOriginNote = "(注)↑原点は画面右下です。";
inline constexpr const char* kPageBackgroundTitle = "ページ背景設定";
inline constexpr const char* kCommandColumnHeadings[4] = {"【分類】", "【ﾊﾟﾗﾒｰﾀ1】", "【ﾊﾟﾗﾒｰﾀ2】", "【ｺﾏﾝﾄﾞｺｰﾄﾞ】"};

// The main-feature dialog: its folder message and its lists ("%02d": a
// title or a count).
inline constexpr const char* kInputFolderNotFullMessage =
    "入力元フォルダはフルパス（例：C:\\INPUT）で指定してください.";
inline constexpr const char* kFirstPlayMenuWords[6] = {" ﾀｲﾄﾙ", " ﾙｰﾄ", " ﾁｬﾌﾟﾀｰ", " 音声", " 字幕", " ｱﾝｸﾞﾙ"};
inline constexpr const char* kShowMenuEntry = "ﾒﾆｭｰを表示(ﾒﾆｭｰ詳細有効)";
inline constexpr const char* kPlayTitleEntry = "ﾀｲﾄﾙ%02dを再生";
inline constexpr const char* kTitlePerVtsEntry = "VTS数=ﾀｲﾄﾙ数 ← 推奨";

// The finished disc's window: the stages of its progress, the title set
// being built and the times.
inline constexpr const char* kFinishedStageWords[][2] = {
    {"menus", "メニュー作成"},    {"encoding", "映像のエンコード"},
    {"multiplexing", "多重化"},   {"information files", "情報ファイル"},
    {"ISO image", "ISOイメージ"}, {"done", "完了"},
};
inline constexpr const char* kFinishedTitleSetLead = "タイトルセット ";
inline constexpr const char* kElapsedLead = "経過 ";
inline constexpr const char* kRemainingLead = "  残り ";

// The films window: a film's aspect and streams, a probe under way, and
// the gauge of the disc's size ("推定 1.23 GB / 4.70 GB  平均 8.00 Mbit/s").
inline constexpr const char* kAutoAspectWord = "自動";
inline constexpr const char* kNoAudioWord = "音声なし";
inline constexpr const char* kProbingText = "調べています...";
inline constexpr const char* kEstimateLead = "推定 ";
inline constexpr const char* kAverageLead = "  平均 ";

}  // namespace brambling
